// The web page's picture of the monitor (front/pc/picture.h), as RGBA for a
// canvas of the VGA's 640 x 400 of text in its overscan border, in the
// blink phase of the frames gone by. Only the cells that changed since the
// last picture are drawn again, and the rectangle they cover is reported,
// so that the page copies no more than that.
#pragma once

#include <cstdint>
#include <vector>

#include "front/pc/monitor.h"
#include "front/pc/monitor_changes.h"
#include "front/pc/picture.h"
#include "pc/emu/machine.h"

namespace pigmento::web {

inline constexpr int kTextHeight = 400;  // the canvas's text area: both text row counts fill it
inline constexpr int kPictureWidth = front::kPictureWidth;
inline constexpr int kPictureHeight = kTextHeight + 2 * front::kOverscanPixels;

// The text cell (column, row), 0-based, under the picture's pixel (x, y)
// when `rows` rows fill the text area; a point in the border counts for
// the nearest cell.
struct Cell {
  int column = 0, row = 0;
};
Cell cell_at(double x, double y, int rows);

struct DirtyRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width == 0 || height == 0; }
};

class MonitorRaster {
 public:
  MonitorRaster();
  // Brings the picture up to date with what `machine` shows. Returns what
  // changed.
  DirtyRect update(const emu::Machine& machine);
  // RGBA, kPictureWidth x kPictureHeight.
  const uint8_t* pixels() const { return pixels_.data(); }

 private:
  void fill(uint32_t rgba);
  uint8_t* at(int x, int y);
  void draw_lines(const front::MonitorSource& m, bool blink_visible);
  // Draws every cell; the rectangle it covers.
  DirtyRect draw_cells(const front::MonitorSource& m, bool blink_visible, const std::vector<int>* only);

  // What the last picture was drawn from (front/pc/monitor_changes.h): the
  // same again draws nothing and costs a compare (the program's hooks ask
  // for pictures far more often than the screen changes), and otherwise
  // only the cells that changed are drawn, with the cursor's.
  front::MonitorInputs drawn_from_, next_from_;
  bool have_drawn_from_ = false;
  std::vector<int> changed_;
  int cursor_cell_ = -1;  // the cell the cursor was drawn in, -1: none

  std::vector<uint8_t> pixels_;
};

}  // namespace pigmento::web
