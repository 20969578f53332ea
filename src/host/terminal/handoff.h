// What a run leaves in the user's terminal besides its colours
// (colour_handoff.h): the text attribute that the program handed to the ANSI
// driver, and the rows the program wrote on its screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

// The ANSI driver's attribute after it has read `bytes`: SGR 0 (light grey
// on black), 1 (intensity), 5 (blink), 30-37 and 40-47 in ANSI order.
uint8_t track_sgr(uint8_t attribute, std::string_view bytes);

// Whether `bytes` hand colours to the ANSI driver: an SGR that sets a
// foreground or background colour.
bool hands_over_colours(std::string_view bytes);

// The sequence that puts the terminal's colours back to an ANSI driver
// attribute: SGR 0, then, unless it is 07h, the program's own form.
std::string sgr_for_attribute(uint8_t attribute);

// Screen rows as lines for the terminal. `colour`: with SGR in the ANSI
// colours (light grey and black as the terminal's default colours; bit 7 as
// blink or bright background), ending in SGR 0; otherwise plain text.
// Blanks at a row's end on the default background are left off.
struct RowsSource {
  const uint8_t* text_memory = nullptr;  // 32 KiB
  uint16_t start_address = 0;            // in cells
  bool blink = true;
};
std::string screen_rows_text(const RowsSource& source, int first_row, int last_row, bool colour);

// Whether a row of the screen holds anything but blanks.
bool row_has_text(const RowsSource& source, int row);

}  // namespace pigmento::terminal
