// The monitor model (front/pc/monitor.h) as a terminal frame: its cells one to a
// terminal cell, whole rows only (a smooth scroll's offset to the nearest
// row), its cursor as the terminal's block or underline, the border colour
// in the margin around the 80-column screen.
#pragma once

#include <cstdint>
#include <vector>

#include "front/pc/monitor.h"
#include "front/pc/monitor_changes.h"
#include "host/terminal/chart_colours.h"
#include "host/terminal/frame.h"

namespace pigmento::terminal {

using front::dac_to_8bit;
using front::kScreenColumns;

// Where the emulated screen sits in a terminal of the given size: centred,
// the margin in the border colour. A terminal too small shows the top left.
struct Placement {
  int top = 0, left = 0;
};
Placement place_screen(int rows, int terminal_columns, int terminal_rows);


// The frame for a terminal of the given size. `blink_visible`: the phase of
// the adapter's blink (characters with bit 7 show in the visible phase);
// `look`: the colours as this terminal shows them (chart_colours.h).
Frame build_frame(const front::MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                  const ChartLook& look = {});

// The terminal's cursor for the monitor's: a block when it starts in the
// upper half of the cell, else an underline.
CursorStyle cursor_style(const front::MonitorCursor& cursor, int char_height);

// What a frame was built from (front/pc/monitor_changes.h): the screen's rows
// from the display start and the smooth scroll's whole rows, the terminal's
// size among what redraws every cell.
using ScreenInputs = front::MonitorInputs;
using front::changed_cells;
ScreenInputs screen_inputs(const front::MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible);
// The same into `in`, whose buffers are kept (the host takes these at every
// retrace).
void take_screen_inputs(const front::MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                        ScreenInputs& in);

// Brings `frame`, built for `source` as it was before, up to date where only
// `cells` of the screen changed, and sets its cursor: the same frame as
// build_frame gives. The terminal rows it rewrote are set in `rows`.
void update_frame(const front::MonitorSource& source, bool blink_visible, const std::vector<int>& cells, Frame& frame,
                  std::vector<bool>* rows, const ChartLook& look = {});

}  // namespace pigmento::terminal
