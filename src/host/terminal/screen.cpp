#include "host/terminal/screen.h"

#include <algorithm>
#include <cstring>

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

using front::MonitorSource;

Placement place_screen(int rows, int terminal_columns, int terminal_rows) {
  Placement p;
  if (terminal_columns > kScreenColumns) p.left = (terminal_columns - kScreenColumns) / 2;
  if (terminal_rows > rows) p.top = (terminal_rows - rows) / 2;
  return p;
}

CursorStyle cursor_style(const front::MonitorCursor& cursor, int char_height) {
  return cursor.first_line < char_height / 2 ? CursorStyle::kBlinkingBlock : CursorStyle::kBlinkingUnderline;
}

namespace {

// The terminal cell that shows screen cell (row, column): row `row` of the
// picture moved by `shift`, the smooth scroll's whole rows.
Cell screen_cell(const MonitorSource& source, const front::AttributeColours& colours, int shift, int row,
                 int column, bool blink_visible) {
  const front::MonitorCell m = front::monitor_cell(source, colours, row + shift, column, blink_visible);
  return {m.hidden ? U' ' : emu::cp437_glyph(m.character), m.fg, m.bg, int8_t(ansi_index(m.fg_colour)),
          int8_t(ansi_index(m.bg_colour))};
}

void place_cursor(const MonitorSource& source, const Placement& at, Frame& frame) {
  frame.cursor = CursorState{};
  const front::MonitorCursor cursor = front::monitor_cursor(source);
  const int row = cursor.row - front::whole_row_shift(source);
  if (cursor.shown && row >= 0 && row < source.rows && at.top + row < frame.height &&
      at.left + cursor.column < frame.width)
    frame.cursor = {true, at.top + row, at.left + cursor.column, cursor_style(cursor, source.char_height)};
}

void append_int(std::vector<uint8_t>& out, int value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// The first cell the terminal shows: the display start and the smooth
// scroll's whole rows.
uint32_t first_shown_cell(const MonitorSource& source) {
  return uint32_t(source.start_address) + uint32_t(front::whole_row_shift(source) * kScreenColumns);
}

}  // namespace

Frame build_frame(const MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                  const ChartLook& look) {
  // Bounded whatever the size: a frame centred in the terminal, in which the
  // screen is centred.
  Frame frame = frame_for_terminal(terminal_columns, terminal_rows);
  if (front::blanked(source)) {
    // The screen is blanked, the border with it.
    const Rgb black{};
    for (Cell& cell : frame.cells) cell = {U' ', black, black};
    frame.cursor.visible = false;
    return frame;
  }
  const ScreenColours shown(source, look);
  const front::AttributeColours& colours = shown.attribute;
  const Rgb border = shown.border;
  const int8_t border_ansi = int8_t(shown.border_ansi);
  for (Cell& cell : frame.cells) cell = {U' ', border, border, border_ansi, border_ansi};
  if (frame.outside) frame.outside = border;

  const int shift = front::whole_row_shift(source);
  const Placement at = place_screen(source.rows, frame.width, frame.height);
  for (int row = 0; row < source.rows && at.top + row < frame.height; ++row)
    for (int column = 0; column < kScreenColumns && at.left + column < frame.width; ++column)
      frame.at(at.top + row, at.left + column) = screen_cell(source, colours, shift, row, column, blink_visible);
  place_cursor(source, at, frame);
  return frame;
}

ScreenInputs screen_inputs(const MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible) {
  ScreenInputs in;
  take_screen_inputs(source, terminal_columns, terminal_rows, blink_visible, in);
  return in;
}

void take_screen_inputs(const MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                        ScreenInputs& in) {
  in.look.clear();
  const uint32_t first_cell = first_shown_cell(source);
  front::copy_text_cells(source.text_memory, first_cell, size_t(source.rows) * kScreenColumns, in.cells);
  in.look.assign(source.palette, source.palette + 16);
  in.look.insert(in.look.end(), source.dac, source.dac + 768);
  for (int field : {int(source.border), int(source.blink), int(front::blanked(source)), int(first_cell & 0xFFFF),
                    source.rows, source.char_height, terminal_columns, terminal_rows})
    append_int(in.look, field);
  // The pointer's cell of the terminal's screen (the model's counts from the
  // display start, the terminal's rows from the whole-row shift).
  const int pointer_row = source.pointer_row - front::whole_row_shift(source);
  in.pointer = pointer_row >= 0 && source.pointer_column >= 0 && source.pointer_column < kScreenColumns
                   ? pointer_row * kScreenColumns + source.pointer_column
                   : -1;
  in.blink = source.blink;
  in.blink_visible = blink_visible;
  in.cursor_start = source.cursor_start;
  in.cursor_end = source.cursor_end;
  in.cursor_location = source.cursor_location;
  in.char_height = source.char_height;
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

void update_frame(const MonitorSource& source, bool blink_visible, const std::vector<int>& cells, Frame& frame,
                  std::vector<bool>* rows, const ChartLook& look) {
  rows->assign(size_t(frame.height), false);
  const Placement at = place_screen(source.rows, frame.width, frame.height);
  if (!front::blanked(source)) {
    const ScreenColours shown(source, look);
    const front::AttributeColours& colours = shown.attribute;
    const int shift = front::whole_row_shift(source);
    for (int cell : cells) {
      const int row = cell / kScreenColumns, column = cell % kScreenColumns;
      if (row >= source.rows || at.top + row >= frame.height || at.left + column >= frame.width) continue;
      frame.at(at.top + row, at.left + column) = screen_cell(source, colours, shift, row, column, blink_visible);
      (*rows)[size_t(at.top + row)] = true;
    }
  }
  place_cursor(source, at, frame);
}

}  // namespace pigmento::terminal
