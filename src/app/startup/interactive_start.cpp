// The interactive mode's preparation and its run up to the SGR text.
#include "app/display/adapter.h"
#include "app/display/ansi.h"
#include "app/display/console.h"
#include "app/editor/editor.h"
#include "app/effects/effects.h"
#include "app/mouse/mouse.h"
#include "app/startup/app_state.h"
#include "app/startup/program.h"

namespace app {

void init_interactive() {
  AppState& s = app_state;
  set_break_check(false);
  fail_critical_errors();
  read_startup_colours(s.foreground, s.background);
  s.startup_background = s.background;
  s.blink_on = read_blink_state();
  s.startup_blink = s.blink_on;
  s.insert_mode = 0;
  // The register letters, then the control codes of the same letters:
  // character k and 16 + k belong to palette register k - 1.
  s.modify_keys = Text("QWERTYUIASDFGHJK");
  for (uint8_t k = 1; k <= 16; ++k) s.modify_keys.append(uint8_t(s.modify_keys.at(k) - 'A' + 1));
  s.startup_palette = s.palette;
  s.startup_border = s.border;
  on_fatal_end(give_back_start_screen);
  set_text_mode(259);
  set_screen_refresh(0);
  draw_title_page();
  build_click_zones();
}

void run_interactive(Text& sequence) { sequence = build_sgr(selection_loop()); }

}  // namespace app
