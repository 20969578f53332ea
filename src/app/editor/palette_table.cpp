// The palette table (rows 27-30): the 16 register values and their keys.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

// Register r owns columns 17 + 4r to 19 + 4r.
uint8_t register_column(uint8_t r) { return uint8_t(17 + 4 * r); }

// Row 27: the top line, with the status line's three separators ending in it.
Text top_line() {
  Text line;
  line.append(cp437::DoubleUpRightT);
  for (uint8_t column = 2; column <= 79; ++column) {
    uint8_t ch = cp437::DoubleHorizontal;
    if (column >= 16 && column % 4 == 0) ch = cp437::DownDoubleT;
    if (column == 26 || column == 54 || column == 66) ch = cp437::UpDoubleT;
    line.append(ch);
  }
  line.append(cp437::DoubleRightT);
  return line;
}

// Rows 28 and 29: a label, sixteen empty cells.
Text cell_line(const Text& label) {
  Text line;
  line.append(cp437::Vertical);
  line.append(label);
  for (int r = 0; r < 16; ++r) {
    line.append(cp437::Vertical);
    line.append("   ");
  }
  line.append(cp437::Vertical);
  return line;
}

Text bottom_line() {
  Text line;
  line.append(cp437::UpRightDouble);
  line.append_repeated(cp437::DoubleHorizontal, 14);
  for (int r = 0; r < 16; ++r) {
    line.append(cp437::UpDoubleT);
    line.append_repeated(cp437::DoubleHorizontal, 3);
  }
  line.append(cp437::UpLeftDouble);
  return line;
}

}  // namespace

void draw_palette_table() {
  set_colours(14, 5);
  const Text lines[4] = {top_line(), cell_line(lit(" Palette val: ")),
                         cell_line(lit(" Modify_keys: ")), bottom_line()};
  for (uint8_t i = 0; i < 4; ++i) {
    move_cursor(1, uint8_t(27 + i));
    write_text(lines[i]);
  }
  for (uint8_t r = 0; r < 16; ++r) {
    show_palette_value(r);
    move_cursor(register_column(r), 29);
    set_colours(7, 5);
    write_char('<');
    set_text_colour(r < 8 ? 11 : 15);
    write_char(app_state.modify_keys.at(r + 1u));
    set_text_colour(7);
    write_char('>');
  }
}

void show_palette_value(uint8_t r) {
  move_cursor(register_column(r), 28);
  set_colours(10, 6);
  write_text(zero_pad(app_state.palette[r], 3));
}

}  // namespace app
