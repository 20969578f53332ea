// The mouse poll the selection loop makes at the end of every pass of its
// wait: a click on a zone becomes the loop's pending key code, a click on
// the colour chart selects the clicked cell at once.
#include "app/editor/editor.h"
#include "app/mouse/mouse.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

constexpr uint16_t LeftButton = 1;
constexpr uint16_t RightButton = 2;
constexpr uint16_t UnitsPerCell = 8;

// The colour chart: 16 cells of 4 columns by 8 cells of 3 rows.
constexpr uint16_t ChartColumns = 64;
constexpr uint16_t ChartRows = 24;
constexpr uint16_t CellWidth = 4;
constexpr uint16_t CellHeight = 3;

}  // namespace

void poll_mouse(uint16_t& pending_key) {
  AppState& s = app_state;
  const PointerState p = read_pointer();
  s.mouse_buttons = p.buttons;
  s.mouse_x = p.x;
  s.mouse_y = p.y;
  if (s.mouse_buttons != LeftButton && s.mouse_buttons != RightButton) {
    // No button, or both: nothing to do.
    s.mouse_buttons = 0;
    return;
  }

  pending_key = s.mouse_buttons == LeftButton ? find_zone(s.left_zones, s.left_zone_counts)
                                              : find_zone(s.right_zones, s.right_zone_counts);
  // A zone's command: the wait ends and the loop carries the key out. The
  // pixel position stays for the palette editor.
  if (pending_key != 0) return;

  const uint16_t column = uint16_t(s.mouse_x / UnitsPerCell + 1);
  const uint16_t row = uint16_t(s.mouse_y / UnitsPerCell + 1);
  s.mouse_x = column;
  s.mouse_y = row;
  // Outside every zone and the chart: the wait ends with no command.
  if (column > ChartColumns || row > ChartRows) return;

  // On the chart: select the clicked cell and wait on.
  s.prev_foreground = s.foreground;
  s.prev_background = s.background;
  s.foreground = uint8_t((column - 1) / CellWidth);
  s.background = uint8_t((row - 1) / CellHeight);
  hide_pointer();
  move_highlight();
  show_pointer();
  s.mouse_buttons = 0;
}

}  // namespace app
