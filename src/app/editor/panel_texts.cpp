// The side-panel texts the editors show (columns 66-79 of rows 2-23), and the
// frame of the save dialogue.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/startup/app_state.h"

namespace app {

// Each text is shown once: showing empties it, and an empty text leaves its
// row as it is. Colours carry over from one text to the next.
void show_panel(uint8_t f, uint8_t b) {
  set_colours(f, b);
  for (uint8_t i = 0; i < PanelLineCount; ++i) {
    move_cursor(66, uint8_t(i + 2));
    write_coloured(app_state.panel_lines[i]);
    app_state.panel_lines[i].clear();
  }
}

// The filler: lower and upper half blocks alternating, lower first.
void fill_panel(uint8_t f, uint8_t b) {
  PanelText filler;
  for (int k = 0; k < 7; ++k) {
    filler.append(cp437::LowerHalf);
    filler.append(cp437::UpperHalf);
  }
  for (PanelText& line : app_state.panel_lines) line = filler;
  show_panel(f, b);
}

void draw_dialogue_frame() {
  set_colours(11, 2);
  Text line;
  line.append(cp437::DownRightCorner);
  line.append_repeated(cp437::Horizontal, 76);
  line.append(cp437::DownLeftCorner);
  move_cursor(2, 32);
  write_text(line);
  for (uint8_t row = 33; row <= 48; ++row) {
    move_cursor(2, row);
    write_char(cp437::Vertical);
    move_cursor(79, row);
    write_char(cp437::Vertical);
  }
  line.clear();
  line.append(cp437::UpRightCorner);
  line.append_repeated(cp437::Horizontal, 76);
  line.append(cp437::UpLeftCorner);
  move_cursor(2, 49);
  write_text(line);
}

}  // namespace app
