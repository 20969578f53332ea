// Temporary definitions so the program links while the editor is written.
// Deleted in the commit that brings the real ones.
#include "app/editor/editor.h"
#include "app/startup/app_state.h"

namespace app {
void draw_main_screen() {}
TextAttribute selection_loop() { return TextAttribute(app_state.foreground + 16 * app_state.background); }
void move_highlight() {}
}  // namespace app
