// What the monitor of the emulated VGA shows, worked out once for every host:
// each shown cell's character and its two colours in RGB (attribute colour
// through the palette registers and the DAC, bit 7 as blink or bright
// background, the blink phase, the mouse pointer), the cursor where and as
// the CRT controller holds it, the border, blanking, and the display start
// with its smooth-scroll offset. A host only draws what this says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "front/pc/rgb.h"
#include "pc/emu/address_space.h"
#include "pc/emu/machine.h"

namespace pigmento::front {

inline constexpr int kScreenColumns = 80;
inline constexpr size_t kTextMemoryBytes = emu::TextMemorySize;  // at B800h
inline constexpr uint32_t kTextMemoryCells = kTextMemoryBytes / 2;

// Where text cell `cell` (counted from the start of text memory) keeps its
// character; its attribute is the byte after. The CRT controller's addresses
// wrap at the end of the 32 KiB.
inline constexpr size_t text_offset(uint32_t cell) { return (size_t(cell) * 2) & (kTextMemoryBytes - 1); }
// `count` cells (character, attribute) from `first_cell` on into `out`,
// across the wrap; at most the whole of text memory.
void copy_text_cells(const uint8_t* text_memory, uint32_t first_cell, size_t count, std::vector<uint8_t>& out);

// What the adapter holds that the monitor shows, as plain data (a host fills
// it with monitor_source; tests fill it by hand). The pointers stay good as
// long as what they were taken from.
struct MonitorSource {
  const uint8_t* text_memory = nullptr;  // kTextMemoryBytes
  const uint8_t* palette = nullptr;      // the 16 palette registers
  const uint8_t* dac = nullptr;          // 256 x RGB, 6 bits each
  uint8_t border = 0;                    // the overscan register
  bool blink = true;           // attribute bit 7 blinks (else: bright background)
  bool refresh = true;         // screen refresh on
  bool palette_source = true;  // attribute index bit 5: the display has the palette
  uint16_t start_address = 0;  // the display start shown now, in cells
  uint8_t preset_row_scan = 0;  // scan lines of the first row left out (smooth scroll)
  int rows = 25;
  int char_height = 16;
  // The CRT controller's cursor: start (bit 5: off) and end line, and the
  // cell it is at, counted from the start of text memory.
  uint8_t cursor_start = 0x0D, cursor_end = 0x0E;
  uint16_t cursor_location = 0;
  // The mouse driver's text pointer, a cell of the screen counted from the
  // display start, 0-based; -1: not shown.
  int pointer_column = -1, pointer_row = -1;
};

// The monitor of `machine` now.
MonitorSource monitor_source(const emu::Machine& machine);
// The same from what a host kept of a machine.
MonitorSource monitor_source(const emu::Machine::AdapterView& adapter, const uint8_t* palette, const uint8_t* dac,
                             const uint8_t* text_memory, std::optional<emu::Machine::Pointer> pointer);
// The pointer the driver shows, if it shows one.
std::optional<emu::Machine::Pointer> shown_pointer(const emu::Machine& machine);

// Nothing shows, the border neither: refresh is off, or the attribute
// controller's palette is given to the CPU.
inline bool blanked(const MonitorSource& s) { return !s.refresh || !s.palette_source; }
Rgb border_colour(const MonitorSource& s);

// The colours the 16 attribute colours show now.
struct AttributeColours {
  Rgb c[16];
  explicit AttributeColours(const MonitorSource& s);
};

struct MonitorCell {
  uint8_t character = ' ';  // code page 437
  Rgb fg, bg;               // fg is bg where blink hides the character
  bool hidden = false;      // blink hides the character in this phase
  uint8_t fg_colour = 7, bg_colour = 0;  // the attribute colours (0-15) fg and bg show
};

// The cell at `column` of character row `row` of the picture, row 0 being
// the one at the display start. `blink_visible`: the blink phase
// (emu::blink_visible of the frames).
// (Inline: hosts call it for every cell of every frame.)
inline MonitorCell monitor_cell(const MonitorSource& s, const AttributeColours& colours, int row, int column,
                         bool blink_visible) {
  const size_t at = text_offset(uint32_t(s.start_address) + uint32_t(row * kScreenColumns + column));
  MonitorCell cell;
  cell.character = s.text_memory[at];
  uint8_t attr = s.text_memory[at + 1];
  if (row == s.pointer_row && column == s.pointer_column) attr ^= 0x77;  // the mouse driver's text pointer
  int fg = attr & 15;
  int bg = attr >> 4;
  if (s.blink) {
    cell.hidden = (bg & 8) != 0 && !blink_visible;
    bg &= 7;
  }
  cell.bg = colours.c[bg];
  cell.fg = cell.hidden ? cell.bg : colours.c[fg];
  cell.bg_colour = uint8_t(bg);
  cell.fg_colour = uint8_t(cell.hidden ? bg : fg);
  return cell;
}

// The character rows that the preset row scan moves the picture by, for a
// host that can only show whole cells: rounded to the nearest, so that a
// smooth scroll moves the text when half a row has gone by.
inline int whole_row_shift(const MonitorSource& s) {
  return s.char_height > 0 ? (s.preset_row_scan + s.char_height / 2) / s.char_height : 0;
}

struct MonitorCursor {
  bool shown = false;
  int row = 0, column = 0;              // character row and column of the picture
  int first_line = 0, last_line = 0;    // scan lines of the cell it covers
};
// Where the CRT controller draws the cursor, and which lines of its cell;
// not shown when the shape switches it off, lies outside the cell, or the
// cell is not on the screen.
MonitorCursor monitor_cursor(const MonitorSource& s);

}  // namespace pigmento::front
