#include "host/web/monitor_raster.h"

#include <algorithm>
#include <cstring>

#include "front/monitor.h"
#include "host/web/glyphs.h"
#include "pc/emu/clock.h"

namespace pigmento::web {

namespace {

// RGBA in memory order (R first), as the canvas's ImageData holds it.
uint32_t rgba(const front::Rgb& c) {
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | 0xFF000000u;
}

// What one cell shows: its glyph's lines in two colours, and the lines the
// cursor covers.
struct CellLook {
  const uint8_t* glyph = nullptr;  // nullptr: hidden by blink
  uint32_t fg = 0, bg = 0;
  int cursor_from = 1, cursor_to = 0;  // from > to: no cursor

  uint8_t bits(int scan) const {
    if (scan >= cursor_from && scan <= cursor_to) return 0xFF;
    return glyph != nullptr ? glyph[scan] : 0;
  }
  uint64_t key() const {
    // The glyph's address tells byte and font apart; the colours and the
    // cursor lines complete what the cell's pixels depend on.
    uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(glyph));
    k = k * 1000003u ^ fg;
    k = k * 1000003u ^ bg;
    k = k * 1000003u ^ uint64_t(cursor_from << 8 | cursor_to);
    return k | 1;  // never 0, the key of a cell not drawn yet
  }
};

class Scene {
 public:
  Scene(const front::MonitorSource& m, bool blink_visible)
      : m_(m), colours_(m), cursor_(front::monitor_cursor(m)), blink_visible_(blink_visible) {}

  // Cell `column` of character row `row` of the picture.
  CellLook look(int row, int column) const {
    const front::MonitorCell cell = front::monitor_cell(m_, colours_, row, column, blink_visible_);
    CellLook l;
    if (!cell.hidden) l.glyph = m_.char_height == 8 ? kGlyphs8x8[cell.character] : kGlyphs8x16[cell.character];
    l.fg = rgba(cell.fg);
    l.bg = rgba(cell.bg);
    if (cursor_.shown && row == cursor_.row && column == cursor_.column) {
      l.cursor_from = cursor_.first_line;
      l.cursor_to = cursor_.last_line;
    }
    return l;
  }

 private:
  const front::MonitorSource& m_;
  front::AttributeColours colours_;
  front::MonitorCursor cursor_;
  bool blink_visible_;
};

void put_line(uint8_t* out, uint8_t bits, const CellLook& l) {
  for (int x = 0; x < 8; ++x, out += 4) std::memcpy(out, (bits & (0x80 >> x)) ? &l.fg : &l.bg, 4);
}

}  // namespace

MonitorRaster::MonitorRaster() : pixels_(size_t(kPictureWidth) * kPictureHeight * 4, 0) {
  for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

void MonitorRaster::fill(uint32_t colour) {
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], &colour, 4);
}

uint8_t* MonitorRaster::at(int x, int y) { return &pixels_[(size_t(y) * kPictureWidth + size_t(x)) * 4]; }

// Every scan line of the text area, as the CRT controller walks it from the
// display start, the preset row scan's lines of the first row left out.
void MonitorRaster::draw_lines(const front::MonitorSource& m, bool blink_visible) {
  const Scene scene(m, blink_visible);
  const int text_lines = std::min(m.rows > 0 ? m.rows * m.char_height : kTextHeight, kTextHeight);
  for (int y = 0; y < text_lines; ++y) {
    const int line = y + m.preset_row_scan;
    const int row = line / m.char_height, scan = line % m.char_height;
    uint8_t* out = at(kBorderPixels, kBorderPixels + y);
    for (int column = 0; column < front::kScreenColumns; ++column, out += 32) {
      const CellLook l = scene.look(row, column);
      put_line(out, l.bits(scan), l);
    }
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
  const DirtyRect text{kBorderPixels, kBorderPixels, kTextWidth, kTextHeight};

  bool redrawn = false;
  if (!have_shown_ || !(now == shown_)) {
    // Blanked, or the border or the geometry changed: everything again.
    have_shown_ = true;
    shown_ = now;
    fill(now.border);
    cell_keys_.assign(cell_keys_.size(), 0);
    redrawn = true;
    if (now.blank) return whole;
  } else if (now.blank) {
    return {};
  }
  if (now.preset_row_scan != 0) {
    // A smooth scroll under way: the rows straddle the cells.
    draw_lines(m, blink_visible);
    cell_keys_.assign(cell_keys_.size(), 0);  // the next whole-cell picture draws every cell
    return redrawn ? whole : text;
  }

  // Cell by cell: only those whose look changed are drawn.
  const Scene scene(m, blink_visible);
  const int rows = std::min(now.rows > 0 ? now.rows : kTextHeight / now.char_height, kTextHeight / now.char_height);
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < front::kScreenColumns; ++column) {
      const CellLook l = scene.look(row, column);
      uint64_t& shown = cell_keys_[size_t(row * front::kScreenColumns + column)];
      if (shown == l.key()) continue;
      shown = l.key();
      const int px = kBorderPixels + column * 8, py = kBorderPixels + row * now.char_height;
      for (int scan = 0; scan < now.char_height; ++scan) put_line(at(px, py + scan), l.bits(scan), l);
      x0 = std::min(x0, px);
      y0 = std::min(y0, py);
      x1 = std::max(x1, px + 8);
      y1 = std::max(y1, py + now.char_height);
    }
  }
  if (redrawn) return whole;
  if (x1 <= x0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pigmento::web
