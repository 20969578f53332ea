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
  const int text_lines = std::min(front::text_scan_lines(m), kTextHeight);
  for (int y = 0; y < text_lines; ++y) {
    const front::TextLine t = front::text_line(m, y);
    uint8_t* out = at(kBorder, kBorder + y);
    for (int column = 0; column < front::kScreenColumns; ++column, out += 4 * front::kCellPixels)
      put_line(out, cells.cell(t.row, column), t.scan);
  }
}

void MonitorRaster::take_inputs(const front::MonitorSource& m, bool blink_visible, Inputs& out) {
  const int shown_rows = (m.rows > 0 ? m.rows : 25) + (m.preset_row_scan != 0 ? 1 : 0);
  front::copy_text_cells(m.text_memory, m.start_address, size_t(shown_rows) * front::kScreenColumns, out.cells);
  std::memcpy(out.palette, m.palette, sizeof out.palette);
  std::memcpy(out.dac, m.dac, sizeof out.dac);
  const int values[] = {m.border, m.blink, m.refresh, m.palette_source, m.start_address & 0xFF,
                        m.start_address >> 8, m.preset_row_scan, m.rows, m.char_height, m.cursor_start,
                        m.cursor_end, m.cursor_location & 0xFF, m.cursor_location >> 8, m.pointer_column + 1,
                        m.pointer_row + 1, blink_visible};
  static_assert(sizeof values / sizeof values[0] <= sizeof out.scalars);
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) out.scalars[i] = uint8_t(values[i]);
}

DirtyRect MonitorRaster::update(const emu::Machine& machine) {
  const front::MonitorSource m = front::monitor_source(machine);
  const bool blink_visible = emu::blink_visible(machine.frames());
  take_inputs(m, blink_visible, next_from_);
  if (have_drawn_from_ && next_from_ == drawn_from_) return {};
  std::swap(drawn_from_, next_from_);
  have_drawn_from_ = true;
  Global now;
  now.blank = front::blanked(m);
  now.border = now.blank ? 0xFF000000u : rgba(front::border_colour(m));
  now.char_height = m.char_height;
  now.rows = m.rows;
  now.preset_row_scan = m.preset_row_scan;
  const DirtyRect whole{0, 0, kPictureWidth, kPictureHeight};
  const DirtyRect text{kBorder, kBorder, front::kTextPixelsWide, kTextHeight};

  bool redrawn = false;
  if (!have_shown_ || !(now == shown_)) {
    // Blanked, or the border or the geometry changed: everything again.
    have_shown_ = true;
    shown_ = now;
    fill(now.border);
    cells_drawn_.assign(cells_drawn_.size(), std::nullopt);
    redrawn = true;
    if (now.blank) return whole;
  } else if (now.blank) {
    return {};
  }
  if (now.preset_row_scan != 0) {
    // A smooth scroll under way: the rows straddle the cells.
    draw_lines(m, blink_visible);
    cells_drawn_.assign(cells_drawn_.size(), std::nullopt);  // the next whole-cell picture draws every cell
    return redrawn ? whole : text;
  }

  // Cell by cell: only those whose look changed are drawn.
  const front::PictureCells cells(m, font_of(m), blink_visible);
  const int rows = std::min(front::text_scan_lines(m), kTextHeight) / now.char_height;
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < front::kScreenColumns; ++column) {
      const front::CellPicture cell = cells.cell(row, column);
      std::optional<front::CellPicture>& drawn = cells_drawn_[size_t(row * front::kScreenColumns + column)];
      if (drawn == cell) continue;
      drawn = cell;
      const int px = kBorder + column * front::kCellPixels, py = kBorder + row * now.char_height;
      for (int scan = 0; scan < now.char_height; ++scan) put_line(at(px, py + scan), cell, scan);
      x0 = std::min(x0, px);
      y0 = std::min(y0, py);
      x1 = std::max(x1, px + front::kCellPixels);
      y1 = std::max(y1, py + now.char_height);
    }
  }
  if (redrawn) return whole;
  if (x1 <= x0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pigmento::web
