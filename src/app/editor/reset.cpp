// Alt-T: the BIOS's default palette back and the border to 0, the screen
// kept character for character.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/editor/editor.h"
#include "app/startup/app_state.h"

namespace app {

namespace {
constexpr uint16_t Mode80x50 = 259;
}

void reset_adapter() {
  AppState& s = app_state;
  s.saved_screen = save_screen(8000);
  set_palette_loading(0);  // this one mode set loads the default palette
  set_text_mode(Mode80x50);
  set_cursor_shape(CursorHidden);
  set_palette_loading(1);
  restore_screen(s.saved_screen, 8000);
  s.saved_screen = 0;
  // The mode set also switched the adapter back to blinking; the blink
  // setting the user chose stays in force, as the status shows it.
  set_blink(s.blink_on);
  s.border = 0;
  apply_border(0);
  read_palette_set(s.palette);
  draw_palette_table();
}

}  // namespace app
