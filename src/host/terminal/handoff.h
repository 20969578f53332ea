// What a run leaves in the user's terminal: the 16 colours set to what the
// adapter's palette registers select, the text attribute that the program
// handed to the ANSI driver, and the rows the program wrote on its screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

// The palette registers of a freshly set colour text mode.
inline constexpr uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The adapter numbers colours with bit 0 blue and bit 2 red, the terminal's
// ANSI colours the other way round; bit 3 (intensity) is kept.
int ansi_index(int attribute_colour);

// How the terminal's palette is set.
enum class PaletteProtocol {
  kNone,   // TERM=dumb: not at all
  kXterm,  // OSC 4 / OSC 104
  kLinux,  // the Linux console: ESC ] P / ESC ] R
};
PaletteProtocol palette_protocol_for(const char* term);

// The bytes that set the terminal's 16 colours: a register holding its
// default gives the terminal's own colour back; any other value sets the
// DAC colour it selects (6-bit DAC values widened to 8 bits).
std::string palette_handoff(const uint8_t palette[16], const uint8_t* dac, PaletteProtocol protocol);

// The ANSI driver's attribute after it has read `bytes`: SGR 0 (light grey
// on black), 1 (intensity), 5 (blink), 30-37 and 40-47 in ANSI order.
uint8_t track_sgr(uint8_t attribute, std::string_view bytes);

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
