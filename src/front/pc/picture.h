// The monitor's picture, pixel for pixel, as every host that draws pixels
// shows it (the headless screenshot, the web page's canvas): 8 pixels a
// column and the font's height of scan lines a character row, walked from
// the display start `preset row scan` lines into its first row; a glyph's
// pixels in the cell's foreground, the rest in its background, the cursor's
// lines filled; an overscan border in the border colour all round; black
// when the monitor is blanked (front/pc/monitor.h). A host brings the font and
// the blink phase, and puts the pixels where it shows them.
#pragma once

#include <array>
#include <cstdint>

#include "front/pc/monitor.h"

namespace pigmento::front {

inline constexpr int kCellPixels = 8;       // a column's width
inline constexpr int kOverscanPixels = 16;  // the border on every side
inline constexpr int kTextPixelsWide = kScreenColumns * kCellPixels;
inline constexpr int kPictureWidth = kTextPixelsWide + 2 * kOverscanPixels;

// A text-mode font: glyphs[byte][scan line], bit 7 the leftmost of the 8
// pixels; the 8 x 8 font uses the first 8 lines.
using Glyphs = std::array<std::array<uint8_t, 16>, 256>;

// The text area's scan lines: the rows times the font's height (400 for
// both of the VGA's text row counts), 400 where the rows are not known.
inline int text_scan_lines(const MonitorSource& s) { return s.rows > 0 ? s.rows * s.char_height : 400; }
inline int picture_height(const MonitorSource& s) { return text_scan_lines(s) + 2 * kOverscanPixels; }

// Which character row of the picture, and which scan line of its cells,
// the text area's scan line `y` shows.
struct TextLine {
  int row = 0, scan = 0;
};
inline TextLine text_line(const MonitorSource& s, int y) {
  const int line = y + s.preset_row_scan;
  return {line / s.char_height, line % s.char_height};
}

// What one cell of the picture shows.
struct CellPicture {
  const std::array<uint8_t, 16>* glyph = nullptr;  // nullptr: hidden by blink
  Rgb fg, bg;
  int cursor_from = 1, cursor_to = 0;  // the cursor's scan lines; none when from > to
  friend bool operator==(const CellPicture&, const CellPicture&) = default;

  // The cell's 8 pixels on scan line `scan`, bit 7 the leftmost: a set bit
  // in the foreground, a clear one in the background.
  uint8_t bits(int scan) const {
    if (scan >= cursor_from && scan <= cursor_to) return 0xFF;
    return glyph != nullptr ? (*glyph)[size_t(scan)] : 0;
  }
};

// The cells of one picture: the monitor model's cells with the font's
// glyphs and the cursor. `source` and `font` must outlive it.
class PictureCells {
 public:
  PictureCells(const MonitorSource& source, const Glyphs& font, bool blink_visible)
      : source_(source), font_(font), colours_(source), cursor_(monitor_cursor(source)),
        blink_visible_(blink_visible) {}

  // Cell `column` of character row `row` of the picture (inline: hosts ask
  // for every cell of every picture).
  CellPicture cell(int row, int column) const {
    const MonitorCell c = monitor_cell(source_, colours_, row, column, blink_visible_);
    CellPicture p;
    if (!c.hidden) p.glyph = &font_[c.character];
    p.fg = c.fg;
    p.bg = c.bg;
    if (cursor_.shown && row == cursor_.row && column == cursor_.column) {
      p.cursor_from = cursor_.first_line;
      p.cursor_to = cursor_.last_line;
    }
    return p;
  }

 private:
  const MonitorSource& source_;
  const Glyphs& font_;
  AttributeColours colours_;
  MonitorCursor cursor_;
  bool blink_visible_;
};

}  // namespace pigmento::front
