#include "host/web/monitor_raster.h"

#include <algorithm>
#include <cstring>

#include "host/web/glyphs.h"

namespace pigmento::web {

namespace {

constexpr int kColumns = 80;
constexpr unsigned kTextCells = 16384;  // 32 KiB of text memory, two bytes a cell
constexpr uint8_t kCursorOffBit = 0x20;
constexpr uint8_t kPointerMask = 0x77;  // the mouse driver's text pointer: attribute XOR 77h

uint8_t eight_bits(uint8_t six) { return uint8_t((six & 63) << 2 | (six & 63) >> 4); }

// RGBA in memory order (R first), as the canvas's ImageData holds it.
uint32_t dac_rgba(const uint8_t* dac, uint8_t index) {
  const uint8_t* e = dac + 3 * index;
  return uint32_t(eight_bits(e[0])) | uint32_t(eight_bits(e[1])) << 8 | uint32_t(eight_bits(e[2])) << 16 |
         0xFF000000u;
}

// What one cell shows: its glyph's pixels in two colours.
struct CellLook {
  const uint8_t* glyph;
  uint32_t fg, bg;
  int cursor_from, cursor_to;  // scan lines drawn solid; from > to: none
};

struct Scene {
  const emu::Machine::AdapterView a;
  const uint8_t* text;
  uint32_t colours[16];
  bool cursor_on;
  int cursor_start, cursor_end;
  unsigned cursor_cell;
  int pointer_column = -1, pointer_row = -1;
  bool blink_visible;

  Scene(const emu::Machine& m, bool blink_phase)
      : a(m.adapter()), text(m.text_memory()), blink_visible(blink_phase) {
    for (int i = 0; i < 16; ++i) colours[i] = dac_rgba(m.dac(), uint8_t(a.palette[i] & 63));
    cursor_start = a.cursor_start & 0x1F;
    cursor_end = a.cursor_end & 0x1F;
    cursor_on = (a.cursor_start & kCursorOffBit) == 0 && cursor_start <= cursor_end;
    cursor_cell = a.cursor_location % kTextCells;
    if (m.pointer_visible()) {
      const emu::Machine::Pointer p = m.pointer();
      pointer_column = p.x / 8;  // 8 driver units to a cell
      pointer_row = p.y / 8;
    }
  }

  int char_height() const { return a.char_height == 8 ? 8 : 16; }

  // The cell at (row, column) from the display start.
  CellLook look(int row, int column) const {
    const unsigned cell = unsigned(a.shown_start_address) + unsigned(row * kColumns + column);
    const size_t at = (size_t(cell) * 2) % (kTextCells * 2);
    const uint8_t ch = text[at];
    uint8_t attr = text[at + 1];
    if (row == pointer_row && column == pointer_column) attr ^= kPointerMask;
    CellLook l;
    l.glyph = char_height() == 8 ? kGlyphs8x8[ch] : kGlyphs8x16[ch];
    l.fg = colours[attr & 15];
    l.bg = colours[a.blink ? (attr >> 4) & 7 : attr >> 4];
    if (a.blink && (attr & 0x80) && !blink_visible) l.fg = l.bg;
    l.cursor_from = 1;
    l.cursor_to = 0;
    if (cursor_on && cell % kTextCells == cursor_cell) {
      l.cursor_from = cursor_start;
      l.cursor_to = cursor_end;
    }
    return l;
  }
};

uint64_t key_of(const CellLook& l) {
  // Glyph pointers differ per byte and font; the colours and cursor lines
  // complete what the cell's pixels depend on.
  uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(l.glyph));
  k = k * 1000003u ^ l.fg;
  k = k * 1000003u ^ l.bg;
  k = k * 1000003u ^ uint64_t(l.cursor_from << 8 | l.cursor_to);
  return k;
}

}  // namespace

MonitorRaster::MonitorRaster() : pixels_(size_t(kPictureWidth) * kPictureHeight * 4, 0) {
  for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

void MonitorRaster::fill(int x, int y, int width, int height, uint32_t rgba) {
  for (int j = y; j < y + height; ++j) {
    uint8_t* out = &pixels_[(size_t(j) * kPictureWidth + size_t(x)) * 4];
    for (int i = 0; i < width; ++i, out += 4) std::memcpy(out, &rgba, 4);
  }
}

// Every scan line of the text area, as the CRT controller walks it from the
// display start, the preset row scan skipped at the top.
void MonitorRaster::draw_lines(const emu::Machine& machine, bool blink_visible) {
  const Scene s(machine, blink_visible);
  const int ch = s.char_height();
  const int text_lines = s.a.rows > 0 ? std::min(s.a.rows * ch, kTextHeight) : kTextHeight;
  for (int y = 0; y < text_lines; ++y) {
    const int line = y + s.a.shown_preset_row_scan;
    const int row = line / ch, scan = line % ch;
    uint8_t* out = &pixels_[(size_t(y + kBorderPixels) * kPictureWidth + kBorderPixels) * 4];
    for (int col = 0; col < kColumns; ++col) {
      const CellLook l = s.look(row, col);
      const uint8_t bits = scan >= l.cursor_from && scan <= l.cursor_to ? 0xFF : l.glyph[scan];
      for (int x = 0; x < 8; ++x, out += 4) std::memcpy(out, (bits & (0x80 >> x)) ? &l.fg : &l.bg, 4);
    }
  }
  cell_keys_.assign(cell_keys_.size(), 0);  // the next cell pass draws every cell again
}

DirtyRect MonitorRaster::update(const emu::Machine& machine, bool blink_visible) {
  const emu::Machine::AdapterView a = machine.adapter();
  Global now;
  now.blank = !a.refresh || !a.palette_source;
  now.border = now.blank ? 0xFF000000u : dac_rgba(machine.dac(), a.border);
  now.char_height = a.char_height == 8 ? 8 : 16;
  now.rows = a.rows;
  now.preset_row_scan = a.shown_preset_row_scan;
  const DirtyRect whole{0, 0, kPictureWidth, kPictureHeight};

  bool redrawn = false;
  if (!have_shown_ || !(now == shown_)) {
    // Blanked, or the border or the geometry changed: everything again.
    have_shown_ = true;
    shown_ = now;
    fill(0, 0, kPictureWidth, kPictureHeight, now.border);
    cell_keys_.assign(size_t(kColumns) * 50, 0);
    redrawn = true;
    if (now.blank) return whole;
    if (now.preset_row_scan != 0) {
      draw_lines(machine, blink_visible);
      return whole;
    }
  } else if (now.blank) {
    return {};
  } else if (now.preset_row_scan != 0) {
    // A smooth scroll in progress: the rows straddle cells.
    draw_lines(machine, blink_visible);
    return {kBorderPixels, kBorderPixels, kTextWidth, kTextHeight};
  }

  // Cell by cell: only those whose look changed are drawn.
  const Scene s(machine, blink_visible);
  const int ch = now.char_height;
  const int rows = std::min(now.rows > 0 ? now.rows : kTextHeight / ch, kTextHeight / ch);
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const CellLook l = s.look(row, col);
      const uint64_t key = key_of(l);
      uint64_t& shown = cell_keys_[size_t(row * kColumns + col)];
      if (shown == key && key != 0) continue;
      shown = key;
      const int px = kBorderPixels + col * 8, py = kBorderPixels + row * ch;
      for (int scan = 0; scan < ch; ++scan) {
        const uint8_t bits = scan >= l.cursor_from && scan <= l.cursor_to ? 0xFF : l.glyph[scan];
        uint8_t* out = &pixels_[(size_t(py + scan) * kPictureWidth + size_t(px)) * 4];
        for (int x = 0; x < 8; ++x, out += 4) std::memcpy(out, (bits & (0x80 >> x)) ? &l.fg : &l.bg, 4);
      }
      x0 = std::min(x0, px);
      y0 = std::min(y0, py);
      x1 = std::max(x1, px + 8);
      y1 = std::max(y1, py + ch);
    }
  }
  if (redrawn) return whole;
  if (x1 <= x0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pigmento::web
