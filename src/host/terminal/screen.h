// From the emulated adapter to a terminal frame: text memory from the CRTC
// start address, each attribute through the palette registers and the DAC,
// attribute bit 7 as blink or bright background, the cursor's place and
// shape, and the border colour in the margin around the 80-column screen.
#pragma once

#include <cstdint>
#include <vector>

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
  uint16_t cursor_shape = 0x0D0E;  // CRTC cursor start (0Ah) x 256 + cursor end (0Bh)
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

// What a frame was built from, kept so that the next frame is built and
// compared only where something changed.
struct ScreenInputs {
  std::vector<uint8_t> cells;  // the screen's characters and attributes from the display start
  // Everything a change of which may give every cell another look: palette,
  // DAC, border, blink switch, refresh, display start, rows, terminal size.
  std::vector<uint8_t> look;
  int pointer = -1;  // the mouse pointer's cell (row x 80 + column), -1: none
  bool blink = true;  // the blink switch (also in `look`)
  bool blink_visible = true;
  // The cursor: only its own place and shape follow from these.
  int cursor_column = 0, cursor_row = 0, char_height = 0;
  uint16_t cursor_shape = 0;
  friend bool operator==(const ScreenInputs&, const ScreenInputs&) = default;
};
ScreenInputs screen_inputs(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible);
// The same into `in`, whose buffers are kept (the host takes these at every
// retrace).
void take_screen_inputs(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                        ScreenInputs& in);

// The cells of the emulated screen (row x 80 + column) that can look
// different in a frame built from `after` than in one built from `before`;
// false when every cell may (the look changed).
bool changed_cells(const ScreenInputs& before, const ScreenInputs& after, std::vector<int>* cells);

// Brings `frame`, built for `source` as it was before, up to date where only
// `cells` of the screen changed, and sets its cursor: the same frame as
// build_frame gives. The terminal rows it rewrote are set in `rows`.
void update_frame(const ScreenSource& source, bool blink_visible, const std::vector<int>& cells, Frame& frame,
                  std::vector<bool>* rows);

}  // namespace pigmento::terminal
