// Alt-R: the border number typed in, 0-63, in the status line's border field.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/lineedit/line_editor.h"
#include "app/startup/app_state.h"

namespace app {

void edit_border() {
  AppState& s = app_state;
  const uint16_t snapshot = save_screen(4000);
  s.panel_background = random_below(7);
  fill_panel(uint8_t(random_below(15)), uint8_t(s.panel_background));
  s.panel_lines[10] = lit("Enter border #");
  s.panel_lines[11] = lit(" (Range 0-63) ");
  show_panel(14, uint8_t(s.panel_background));

  uint8_t insert_mode = 0;  // the border field always starts in overwrite mode
  FieldText t = zero_pad(s.border, 2);
  const uint8_t old = s.border;
  EditTerminator terminator = 0;
  // Every terminator takes the text; after Esc it is the old value unchanged.
  edit_line(77, 26, 2, 15, 1, true, insert_mode, false, t, terminator);
  s.border = uint8_t(read_number(t));
  if (s.border > 63) s.border = old;
  apply_border(s.border);
  restore_screen(snapshot, 4000);
}

}  // namespace app
