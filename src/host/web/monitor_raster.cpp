/*
 * Keeps an RGBA picture of the emulated text screen and repaints as little of it as it can.
 * update() gathers the inputs of the new picture, compares them with those of the last one and
 * picks a path: nothing, a blank fill, everything, the text scan line by scan line, or a list of
 * changed cells. Both ways of drawing text end in put_line(), and the returned rectangle tells the
 * caller which pixels changed. cell_at() goes the other way, from a point on the picture to a text
 * cell.
 */
#include "host/web/monitor_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "front/pc/monitor.h"
#include "host/web/glyphs.h"
#include "pc/emu/clock.h"

namespace pigmento::web {

namespace {

// RGBA in memory order (R first), as the canvas's ImageData holds it.
uint32_t rgba(const front::Rgb& c) {
  // The shifts put R in the lowest byte, which little-endian WebAssembly stores first: r 0x12, g
  // 0x34, b 0x56 makes 0xFF563412, in memory 12 34 56 FF.
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | 0xFF000000u;
}

constexpr int kBorder = front::kOverscanPixels;

void put_line(uint8_t* out, const front::CellPicture& c, int scan) {
  const uint8_t bits = c.bits(scan);
  const uint32_t fg = rgba(c.fg), bg = rgba(c.bg);
  for (int x = 0; x < front::kCellPixels; ++x, out += 4) std::memcpy(out, (bits & (0x80 >> x)) ? &fg : &bg, 4);
}

const front::Glyphs& font_of(const front::MonitorSource& m) { return m.char_height == 8 ? kGlyphs8x8 : kGlyphs8x16; }

}  // namespace

Cell cell_at(double x, double y, int rows) {
  // 25 rows give lines of 16 pixels and 50 rows lines of 8. At least one row is assumed, so that
  // the division and the clamp's upper bound below stay valid when `rows` is 0.
  const double line_height = double(kTextHeight) / std::max(rows, 1);
  const int column = int(std::floor((x - kBorder) / front::kCellPixels));
  const int row = int(std::floor((y - kBorder) / line_height));
  return {std::clamp(column, 0, front::kScreenColumns - 1), std::clamp(row, 0, std::max(rows, 1) - 1)};
}

MonitorRaster::MonitorRaster() : pixels_(size_t(kPictureWidth) * kPictureHeight * 4, 0) {
  for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

void MonitorRaster::fill(uint32_t colour) {
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], &colour, 4);
}

uint8_t* MonitorRaster::at(int x, int y) { return &pixels_[(size_t(y) * kPictureWidth + size_t(x)) * 4]; }

// Every scan line of the text area.
void MonitorRaster::draw_lines(const front::MonitorSource& m, bool blink_visible) {
  const front::PictureCells cells(m, font_of(m), blink_visible);
  // Lines past the text area would run into the bottom border.
  const int text_lines = std::min(front::text_scan_lines(m), kTextHeight);
  for (int y = 0; y < text_lines; ++y) {
    const front::TextLine t = front::text_line(m, y);
    uint8_t* out = at(kBorder, kBorder + y);
    for (int column = 0; column < front::kScreenColumns; ++column, out += 4 * front::kCellPixels)
      put_line(out, cells.cell(t.row, column), t.scan);
  }
}

namespace {

// The cell the cursor is drawn in (row x 80 + column), -1: none.
int cursor_cell(const front::MonitorSource& m) {
  const front::MonitorCursor c = front::monitor_cursor(m);
  return c.shown ? c.row * front::kScreenColumns + c.column : -1;
}

}  // namespace

DirtyRect MonitorRaster::draw_cells(const front::MonitorSource& m, bool blink_visible, const std::vector<int>* only) {
  const front::PictureCells cells(m, font_of(m), blink_visible);
  const int rows = std::min(front::text_scan_lines(m), kTextHeight) / m.char_height;
  // The bounds start inside out, so the first cell drawn sets all four. If none is drawn, x1 stays
  // below x0 and the result is the empty rectangle.
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  const auto draw = [&](int cell) {
    const int row = cell / front::kScreenColumns, column = cell % front::kScreenColumns;
    if (row >= rows) return;
    const int px = kBorder + column * front::kCellPixels, py = kBorder + row * m.char_height;
    const front::CellPicture picture = cells.cell(row, column);
    for (int scan = 0; scan < m.char_height; ++scan) put_line(at(px, py + scan), picture, scan);
    x0 = std::min(x0, px);
    y0 = std::min(y0, py);
    x1 = std::max(x1, px + front::kCellPixels);
    y1 = std::max(y1, py + m.char_height);
  };
  if (only != nullptr) {
    for (int cell : *only) draw(cell);
  } else {
    for (int cell = 0; cell < rows * front::kScreenColumns; ++cell) draw(cell);
  }
  if (x1 <= x0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

DirtyRect MonitorRaster::update(const emu::Machine& machine) {
  const front::MonitorSource m = front::monitor_source(machine);
  const bool blink_visible = emu::blink_visible(machine.frames());
  // The rows the picture walks: one more while a smooth scroll brings the
  // next in at the bottom; the scroll's scan lines move every cell.
  const int shown_rows = (m.rows > 0 ? m.rows : 25) + (m.preset_row_scan != 0 ? 1 : 0);
  front::take_monitor_inputs(m, blink_visible, {0, shown_rows}, {m.preset_row_scan}, next_from_);
  if (have_drawn_from_ && next_from_ == drawn_from_) return {};
  const bool cells_known = have_drawn_from_ && front::changed_cells(drawn_from_, next_from_, &changed_);
  // From here on drawn_from_ holds the new inputs and next_from_ the previous ones; the cursor
  // comparison further down relies on having both.
  std::swap(drawn_from_, next_from_);
  have_drawn_from_ = true;
  const DirtyRect whole{0, 0, kPictureWidth, kPictureHeight};
  const DirtyRect text{kBorder, kBorder, front::kTextPixelsWide, kTextHeight};
  const int cursor = cursor_cell(m);
  if (front::blanked(m)) {
    cursor_cell_ = -1;
    if (cells_known) return {};  // still blank: nothing shows
    fill(0xFF000000u);
    return whole;
  }
  if (!cells_known) {
    // The border or the geometry changed: everything again.
    fill(rgba(front::border_colour(m)));
    if (m.preset_row_scan != 0) draw_lines(m, blink_visible);
    else draw_cells(m, blink_visible, nullptr);
    cursor_cell_ = cursor;
    return whole;
  }
  if (m.preset_row_scan != 0) {
    // A smooth scroll under way: the rows straddle the cells.
    draw_lines(m, blink_visible);
    cursor_cell_ = cursor;
    return text;
  }
  // The cursor's old and new cell when it moved or changed its shape.
  if (cursor != cursor_cell_ || drawn_from_.cursor_start != next_from_.cursor_start ||
      drawn_from_.cursor_end != next_from_.cursor_end) {
    // The old cell is drawn again to wipe the cursor and the new one to show it. -1 stands for no
    // cursor and is skipped, and a cell already listed is not added twice, as when only the shape
    // changed and both are the same.
    for (int cell : {cursor_cell_, cursor})
      if (cell >= 0 && std::find(changed_.begin(), changed_.end(), cell) == changed_.end()) changed_.push_back(cell);
    cursor_cell_ = cursor;
  }
  return draw_cells(m, blink_visible, &changed_);
}

}  // namespace pigmento::web
