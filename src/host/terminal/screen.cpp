#include "host/terminal/screen.h"

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

using front::MonitorSource;

// An odd margin leaves its extra cell at the right or bottom: 133 columns give left 26 and 27 on
// the other side. A smaller terminal keeps offset 0, and the callers clip what does not fit.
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
  return {m.hidden ? U' ' : emu::cp437_glyph(m.character), m.fg, m.bg, int8_t(ansi_of_vga(m.fg_colour)),
          int8_t(ansi_of_vga(m.bg_colour))};
}

void place_cursor(const MonitorSource& source, const Placement& at, Frame& frame) {
  frame.cursor = CursorState{};
  const front::MonitorCursor cursor = front::monitor_cursor(source);
  const int row = cursor.row - front::whole_row_shift(source);
  if (cursor.shown && row >= 0 && row < source.rows && at.top + row < frame.height &&
      at.left + cursor.column < frame.width)
    frame.cursor = {true, at.top + row, at.left + cursor.column, cursor_style(cursor, source.char_height)};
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
  front::take_monitor_inputs(source, blink_visible, {front::whole_row_shift(source), source.rows},
                             {terminal_columns, terminal_rows}, in);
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
