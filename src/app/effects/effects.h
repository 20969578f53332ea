// Title page, intro scroll, and the side panel's animations and clock.
#pragma once

#include <stdint.h>

#include "app/core/text.h"

namespace app {

void draw_title_page();
void intro_scroll();

// State the selection loop keeps for the side panel across its waits.
struct PanelAnimation {
  Text ticker;
  uint8_t ticker_index = 1;
  uint8_t ticker_length = 0;
  uint16_t last_second = 77;
};

// Puts the selection loop's panel state at its start: the ticker text built,
// index 1, its length, last second 77 (no clock second, so the first pass
// draws the clock).
void start_panel_animation(PanelAnimation& animation);

void paint_attribute_run(uint16_t offset, uint8_t attribute);
void roll_band_colours(uint16_t offset, uint8_t rows, uint8_t foreground);
// The side panel's two bands: the logo rows 2-6 with fresh colour white, and
// rows 16-23 with a random fresh foreground (drawn before the roll).
void roll_logo_band();
void roll_lower_band();
void march_title_colours();
// `ch` is the ticker text's character at the ticker index, read by the caller.
void ticker_step(PanelAnimation& animation, uint8_t ch);
void show_clock(PanelAnimation& animation);
// 14 blanks and the 159-character message: 173 characters.
Text build_ticker_text();

}  // namespace app
