#include "host/terminal/screen.h"

#include <algorithm>
#include <cstring>

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

namespace {

constexpr uint16_t kTextMemoryMask = 0x7FFF;  // 32 KiB of text memory
constexpr uint8_t kCursorOffBit = 0x20;       // CRTC cursor start, bit 5
constexpr uint8_t kPointerMask = 0x77;        // the mouse driver's text pointer

Rgb dac_colour(const uint8_t* dac, uint8_t index) {
  const uint8_t* e = dac + 3 * index;
  return {dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
}

}  // namespace

Placement place_screen(int rows, int terminal_columns, int terminal_rows) {
  Placement p;
  if (terminal_columns > kScreenColumns) p.left = (terminal_columns - kScreenColumns) / 2;
  if (terminal_rows > rows) p.top = (terminal_rows - rows) / 2;
  return p;
}

Rgb attribute_colour(const ScreenSource& source, int c) {
  // In the colour text modes the palette register's 6 bits select the DAC
  // entry directly (colour select 0).
  return dac_colour(source.dac, uint8_t(source.palette[c & 15] & 0x3F));
}

bool cursor_shown(uint16_t shape, int char_height, CursorStyle* style) {
  uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
  if ((start & kCursorOffBit) != 0) return false;
  start &= 0x1F;
  end &= 0x1F;
  if (start > end || start >= char_height) return false;
  *style = start < char_height / 2 ? CursorStyle::kBlinkingBlock : CursorStyle::kBlinkingUnderline;
  return true;
}

namespace {

// The colours the 16 attribute colours show now.
struct AttributeColours {
  Rgb c[16];
  explicit AttributeColours(const ScreenSource& source) {
    for (int i = 0; i < 16; ++i) c[i] = attribute_colour(source, i);
  }
};

uint16_t cell_offset(const ScreenSource& source, int cell) {
  return uint16_t(((source.start_address + cell) * 2) & kTextMemoryMask);
}

// The terminal cell that shows screen cell (row, column).
Cell screen_cell(const ScreenSource& source, const AttributeColours& colours, int row, int column,
                 bool blink_visible) {
  const uint16_t offset = cell_offset(source, row * kScreenColumns + column);
  const uint8_t ch = source.text_memory[offset];
  uint8_t attr = source.text_memory[(offset + 1) & kTextMemoryMask];
  if (row == source.pointer_row && column == source.pointer_column) attr ^= kPointerMask;
  int fg = attr & 15;
  int bg = attr >> 4;
  bool hidden = false;
  if (source.blink) {
    hidden = (bg & 8) != 0 && !blink_visible;
    bg &= 7;
  }
  Cell cell;
  cell.bg = colours.c[bg];
  cell.fg = hidden ? colours.c[bg] : colours.c[fg];
  cell.glyph = hidden ? U' ' : emu::cp437_glyph(ch);
  return cell;
}

void place_cursor(const ScreenSource& source, const Placement& at, Frame& frame) {
  frame.cursor = CursorState{};
  if (!source.refresh) return;
  CursorStyle style;
  // The BIOS cursor counts from the start of page 0; the monitor shows it
  // where that cell is from the display start.
  int crow = source.cursor_row - 1 - source.start_address / kScreenColumns, ccol = source.cursor_column - 1;
  if (cursor_shown(source.cursor_shape, source.char_height, &style) && crow >= 0 && crow < source.rows &&
      ccol >= 0 && ccol < kScreenColumns && at.top + crow < frame.height && at.left + ccol < frame.width) {
    frame.cursor = {true, at.top + crow, at.left + ccol, style};
  }
}

void append_int(std::vector<uint8_t>& out, int value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

}  // namespace

Frame build_frame(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible) {
  // Bounded whatever the size: a frame centred in the terminal, in which the
  // screen is centred.
  Frame frame = frame_for_terminal(terminal_columns, terminal_rows);
  const Rgb black{};
  if (!source.refresh) {
    // The screen is blanked, the border with it.
    for (Cell& cell : frame.cells) cell = {U' ', black, black};
    frame.cursor.visible = false;
    return frame;
  }
  const Rgb border = dac_colour(source.dac, uint8_t(source.border & 0x3F));
  for (Cell& cell : frame.cells) cell = {U' ', border, border};
  if (frame.outside) frame.outside = border;

  const AttributeColours colours(source);
  const Placement at = place_screen(source.rows, frame.width, frame.height);
  for (int row = 0; row < source.rows && at.top + row < frame.height; ++row)
    for (int column = 0; column < kScreenColumns && at.left + column < frame.width; ++column)
      frame.at(at.top + row, at.left + column) = screen_cell(source, colours, row, column, blink_visible);
  place_cursor(source, at, frame);
  return frame;
}

ScreenInputs screen_inputs(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible) {
  ScreenInputs in;
  take_screen_inputs(source, terminal_columns, terminal_rows, blink_visible, in);
  return in;
}

void take_screen_inputs(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                        ScreenInputs& in) {
  in.look.clear();
  const size_t start = (size_t(source.start_address) * 2) & kTextMemoryMask;
  const size_t length = std::min<size_t>(size_t(source.rows) * kScreenColumns * 2, kTextMemoryMask + 1u);
  const size_t first = std::min(length, kTextMemoryMask + 1u - start);  // text memory wraps at 32 KiB
  in.cells.assign(source.text_memory + start, source.text_memory + start + first);
  in.cells.insert(in.cells.end(), source.text_memory, source.text_memory + (length - first));
  in.look.assign(source.palette, source.palette + 16);
  in.look.insert(in.look.end(), source.dac, source.dac + 768);
  for (int field : {int(source.border), int(source.blink), int(source.refresh), int(source.start_address),
                    source.rows, terminal_columns, terminal_rows})
    append_int(in.look, field);
  in.pointer = source.pointer_row >= 0 && source.pointer_column >= 0
                   ? source.pointer_row * kScreenColumns + source.pointer_column
                   : -1;
  in.blink = source.blink;
  in.blink_visible = blink_visible;
  in.cursor_column = source.cursor_column;
  in.cursor_row = source.cursor_row;
  in.char_height = source.char_height;
  in.cursor_shape = source.cursor_shape;
}

bool changed_cells(const ScreenInputs& before, const ScreenInputs& after, std::vector<int>* cells) {
  cells->clear();
  if (before.look != after.look || before.cells.size() != after.cells.size()) return false;
  // A new blink phase shows or hides the characters with attribute bit 7.
  const bool phase = after.blink && before.blink_visible != after.blink_visible;
  const bool pointer_moved = before.pointer != after.pointer;
  const int count = int(after.cells.size() / 2);
  for (int row_start = 0; row_start < count; row_start += kScreenColumns) {
    const int row_end = std::min(count, row_start + kScreenColumns);
    const auto holds = [&](int pointer) { return pointer >= row_start && pointer < row_end; };
    // Most rows of most frames are alike, which one comparison tells.
    if (!phase && !(pointer_moved && (holds(before.pointer) || holds(after.pointer))) &&
        std::memcmp(&before.cells[size_t(row_start) * 2], &after.cells[size_t(row_start) * 2],
                    size_t(row_end - row_start) * 2) == 0)
      continue;
    for (int i = row_start; i < row_end; ++i) {
      const uint8_t* b = &before.cells[size_t(i) * 2];
      const uint8_t* a = &after.cells[size_t(i) * 2];
      if (b[0] != a[0] || b[1] != a[1] || (phase && (a[1] & 0x80) != 0) ||
          (pointer_moved && (i == before.pointer || i == after.pointer)))
        cells->push_back(i);
    }
  }
  return true;
}

void update_frame(const ScreenSource& source, bool blink_visible, const std::vector<int>& cells, Frame& frame,
                  std::vector<bool>* rows) {
  rows->assign(size_t(frame.height), false);
  const Placement at = place_screen(source.rows, frame.width, frame.height);
  if (source.refresh) {
    const AttributeColours colours(source);
    for (int cell : cells) {
      const int row = cell / kScreenColumns, column = cell % kScreenColumns;
      if (row >= source.rows || at.top + row >= frame.height || at.left + column >= frame.width) continue;
      frame.at(at.top + row, at.left + column) = screen_cell(source, colours, row, column, blink_visible);
      (*rows)[size_t(at.top + row)] = true;
    }
  }
  place_cursor(source, at, frame);
}

}  // namespace pigmento::terminal
