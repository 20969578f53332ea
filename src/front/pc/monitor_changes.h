// What a picture of the monitor (monitor.h) was made from, kept so that the
// next one is made, and compared, only where something changed: the shown
// cells, and everything a change of which may give every cell another look.
// The terminal's frame and the web page's canvas both follow it; each host
// says which rows it shows and what of its own redraws everything.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "front/pc/monitor.h"

namespace pigmento::front {

struct MonitorInputs {
  std::vector<uint8_t> cells;  // the shown cells' characters and attributes, from the first shown
  // Palette, DAC, border, blink switch, blanking, the first shown cell, the
  // rows, the font's height, and the host's own fields.
  std::vector<uint8_t> look;
  int pointer = -1;   // the mouse pointer's cell in `cells` (row x 80 + column), -1: none
  bool blink = true;  // the blink switch (also in `look`)
  bool blink_visible = true;
  // The cursor: only its own place and shape follow from these.
  uint8_t cursor_start = 0, cursor_end = 0;
  uint16_t cursor_location = 0;
  int char_height = 0;
  friend bool operator==(const MonitorInputs&, const MonitorInputs&) = default;
};

// The rows a host shows: `rows` character rows from the display start moved
// down by `row_shift` rows (a host of whole cells follows a smooth scroll by
// whole rows).
struct ShownRows {
  int row_shift = 0;
  int rows = 25;
};

// The inputs of a picture of `source` into `in`, whose buffers are kept (the
// hosts take these at every retrace). `host_fields`: what of the host gives
// every cell another look when it changes (its size, the smooth scroll's
// scan lines).
void take_monitor_inputs(const MonitorSource& source, bool blink_visible, ShownRows shown,
                         std::initializer_list<int> host_fields, MonitorInputs& in);

// The cells (row x 80 + column of the shown rows) that can look different in
// a picture made from `after` than in one made from `before`; false when
// every cell may (the look changed).
bool changed_cells(const MonitorInputs& before, const MonitorInputs& after, std::vector<int>* cells);

}  // namespace pigmento::front
