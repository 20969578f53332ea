// The interactive screen as it is drawn once: the colour chart with the side
// panel beside it, then the help panel.
#include "app/display/console.h"
#include "app/editor/chart.h"
#include "app/editor/editor.h"
#include "app/editor/screen_texts.h"

namespace app {

void draw_main_screen() {
  move_cursor(1, 1);
  for (uint8_t b = 0; b < 8; ++b) {
    const Text panel[3] = {side_panel_line(uint8_t(3 * b + 1)), side_panel_line(uint8_t(3 * b + 2)),
                           side_panel_line(uint8_t(3 * b + 3))};
    draw_chart_band(b, panel);
  }
  draw_help_panel();
}

}  // namespace app
