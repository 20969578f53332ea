// From the emulated adapter to a terminal frame: text memory from the CRTC
// start address, each attribute through the palette registers and the DAC,
// attribute bit 7 as blink or bright background, the cursor's place and
// shape, and the border colour in the margin around the 80-column screen.
#pragma once

#include <cstdint>

#include "host/terminal/frame.h"

namespace pigmento::terminal {

inline constexpr int kScreenColumns = 80;

// What the monitor shows, as plain data (the terminal host fills it from
// emu::Machine; tests fill it by hand).
struct ScreenSource {
  const uint8_t* text_memory = nullptr;  // 32 KiB at B800h
  const uint8_t* palette = nullptr;      // 16 palette registers
  const uint8_t* dac = nullptr;          // 256 x RGB, 6 bits each
  uint8_t border = 0;
  bool blink = true;     // attribute bit 7 blinks (else: bright background)
  bool refresh = true;   // screen on
  uint16_t start_address = 0;  // in cells
  int rows = 25;
  uint16_t cursor_shape = 0x0607;  // CH x 256 + CL
  int char_height = 16;
  int cursor_column = 1, cursor_row = 1;  // BIOS cursor, 1-based
  // The mouse driver's text pointer, 0-based cell on the screen; -1: not
  // shown. The driver shows it by inverting the cell's colours (its default
  // masks: attribute XOR 77h).
  int pointer_column = -1, pointer_row = -1;
};

// Where the emulated screen sits in a terminal of the given size: centred,
// the margin in the border colour. A terminal too small shows the top left.
struct Placement {
  int top = 0, left = 0;
};
Placement place_screen(int rows, int terminal_columns, int terminal_rows);

// 6-bit DAC value to 8 bits: v << 2 | v >> 4.
inline uint8_t dac_to_8bit(uint8_t v) { return uint8_t((v << 2) | ((v & 0x3F) >> 4)); }
// The colour that attribute colour c (0-15) shows through palette and DAC.
Rgb attribute_colour(const ScreenSource& source, int c);

// The frame for a terminal of the given size. `blink_visible`: the phase of
// the adapter's blink (characters with bit 7 show in the visible phase).
Frame build_frame(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible);

// The cursor style for a CRTC cursor shape; false when the shape hides it.
bool cursor_shown(uint16_t shape, int char_height, CursorStyle* style);

}  // namespace pigmento::terminal
