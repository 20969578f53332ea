// The monitor model (front/pc/monitor.h) as a terminal frame: its cells one to a
// terminal cell, whole rows only (a smooth scroll's offset to the nearest
// row), its cursor as the terminal's block or underline, the border colour
// in the margin around the 80-column screen.
#pragma once

#include <cstdint>
#include <vector>

#include "front/pc/monitor.h"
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

// What a frame was built from, kept so that the next frame is built and
// compared only where something changed.
struct ScreenInputs {
  std::vector<uint8_t> cells;  // the screen's characters and attributes from the display start
  // Everything a change of which may give every cell another look: palette,
  // DAC, border, blink switch, blanking, display start, rows, terminal size.
  std::vector<uint8_t> look;
  int pointer = -1;  // the mouse pointer's cell (row x 80 + column), -1: none
  bool blink = true;  // the blink switch (also in `look`)
  bool blink_visible = true;
  // The cursor: only its own place and shape follow from these.
  uint8_t cursor_start = 0, cursor_end = 0;
  uint16_t cursor_location = 0;
  int char_height = 0;
  friend bool operator==(const ScreenInputs&, const ScreenInputs&) = default;
};
ScreenInputs screen_inputs(const front::MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible);
// The same into `in`, whose buffers are kept (the host takes these at every
// retrace).
void take_screen_inputs(const front::MonitorSource& source, int terminal_columns, int terminal_rows, bool blink_visible,
                        ScreenInputs& in);

// The cells of the emulated screen (row x 80 + column) that can look
// different in a frame built from `after` than in one built from `before`;
// false when every cell may (the look changed).
bool changed_cells(const ScreenInputs& before, const ScreenInputs& after, std::vector<int>* cells);

// Brings `frame`, built for `source` as it was before, up to date where only
// `cells` of the screen changed, and sets its cursor: the same frame as
// build_frame gives. The terminal rows it rewrote are set in `rows`.
void update_frame(const front::MonitorSource& source, bool blink_visible, const std::vector<int>& cells, Frame& frame,
                  std::vector<bool>* rows, const ChartLook& look = {});

}  // namespace pigmento::terminal
