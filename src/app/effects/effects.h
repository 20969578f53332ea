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

void paint_attribute_run(uint16_t offset, uint8_t attribute);
void roll_band_colours(uint16_t offset, uint8_t rows, uint8_t foreground);
void march_title_colours();
void ticker_step(PanelAnimation& animation, uint8_t ch);
void show_clock(PanelAnimation& animation);
Text build_ticker_text();

}  // namespace app
