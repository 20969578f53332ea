// One cell of the colour chart: the pair foreground f on background b owns
// columns 4f+1 to 4f+4 and rows 3b+1 to 3b+3.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/chart.h"
#include "app/editor/editor_texts.h"

namespace app {

namespace {

Text cell_top() { return lit("\xD5\xCD\xCD\xB8"); }     // ╒══╕
Text cell_bottom() { return lit("\xD4\xCD\xCD\xBE"); }  // ╘══╛

}  // namespace

// With mark 128 the frame carries the blink bit and the letters do not.
void draw_cell(uint8_t f, uint8_t b, uint8_t mark) {
  const uint8_t column = uint8_t(4 * f + 1);
  const uint8_t row = uint8_t(3 * b + 1);
  set_colours(uint8_t(f + mark), b);
  move_cursor(column, row);
  write_text(cell_top());
  move_cursor(column, uint8_t(row + 1));
  write_char(cp437::Vertical);
  set_text_colour(f);
  write_char(colour_letter(b));
  write_char(colour_letter(f));
  set_text_colour(uint8_t(f + mark));
  write_char(cp437::Vertical);
  move_cursor(column, uint8_t(row + 2));
  write_text(cell_bottom());
}

// The chart's three lines of band b, each followed by its side-panel line;
// every row ends at column 80 and the console's wrap starts the next.
void draw_chart_band(uint8_t b, const Text (&panel)[3]) {
  set_text_background(b);
  for (uint8_t f = 0; f < 16; ++f) {
    set_text_colour(f);
    write_text(cell_top());
  }
  write_coloured(panel[0]);
  for (uint8_t f = 0; f < 16; ++f) {
    set_colours(f, b);
    write_char(cp437::Vertical);
    write_char(colour_letter(b));
    write_char(colour_letter(f));
    write_char(cp437::Vertical);
  }
  write_coloured(panel[1]);
  for (uint8_t f = 0; f < 16; ++f) {
    set_colours(f, b);
    write_text(cell_bottom());
  }
  write_coloured(panel[2]);
}

}  // namespace app
