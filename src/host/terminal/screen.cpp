#include "host/terminal/screen.h"

#include "host/terminal/cp437.h"

namespace pigmento::terminal {

namespace {

constexpr uint16_t kTextMemoryMask = 0x7FFF;  // 32 KiB of text memory
constexpr uint8_t kCursorOffBit = 0x20;       // CRTC cursor start, bit 5
constexpr uint8_t kPointerMask = 0x77;        // the mouse driver's text pointer

Rgb dac_colour(const uint8_t* dac, uint8_t index) {
  const uint8_t* e = dac + 3 * index;
  return {dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
}

}  // namespace

Placement place_screen(int rows, int terminal_columns, int terminal_rows) {
  Placement p;
  if (terminal_columns > kScreenColumns) p.left = (terminal_columns - kScreenColumns) / 2;
  if (terminal_rows > rows) p.top = (terminal_rows - rows) / 2;
  return p;
}

Rgb attribute_colour(const ScreenSource& source, int c) {
  // In the colour text modes the palette register's 6 bits select the DAC
  // entry directly (colour select 0).
  return dac_colour(source.dac, uint8_t(source.palette[c & 15] & 0x3F));
}

bool cursor_shown(uint16_t shape, int char_height, CursorStyle* style) {
  uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
  if ((start & kCursorOffBit) != 0) return false;
  start &= 0x1F;
  end &= 0x1F;
  if (start > end || start >= char_height) return false;
  *style = start < char_height / 2 ? CursorStyle::kBlinkingBlock : CursorStyle::kBlinkingUnderline;
  return true;
}

Frame build_frame(const ScreenSource& source, int terminal_columns, int terminal_rows, bool blink_visible) {
  Frame frame(terminal_columns, terminal_rows);
  const Rgb black{};
  if (!source.refresh) {
    // The screen is blanked, the border with it.
    for (Cell& cell : frame.cells) cell = {U' ', black, black};
    frame.cursor.visible = false;
    return frame;
  }
  const Rgb border = dac_colour(source.dac, uint8_t(source.border & 0x3F));
  for (Cell& cell : frame.cells) cell = {U' ', border, border};

  Rgb colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = attribute_colour(source, c);

  const Placement at = place_screen(source.rows, terminal_columns, terminal_rows);
  for (int row = 0; row < source.rows && at.top + row < terminal_rows; ++row) {
    for (int column = 0; column < kScreenColumns && at.left + column < terminal_columns; ++column) {
      uint16_t offset = uint16_t(((source.start_address + row * kScreenColumns + column) * 2) & kTextMemoryMask);
      uint8_t ch = source.text_memory[offset];
      uint8_t attr = source.text_memory[(offset + 1) & kTextMemoryMask];
      if (row == source.pointer_row && column == source.pointer_column) attr ^= kPointerMask;
      int fg = attr & 15;
      int bg = attr >> 4;
      bool hidden = false;
      if (source.blink) {
        hidden = (bg & 8) != 0 && !blink_visible;
        bg &= 7;
      }
      Cell& cell = frame.at(at.top + row, at.left + column);
      cell.bg = colours[bg];
      cell.fg = hidden ? colours[bg] : colours[fg];
      cell.glyph = hidden ? U' ' : cp437_glyph(ch);
    }
  }

  CursorStyle style;
  // The BIOS cursor counts from the start of page 0; the monitor shows it
  // where that cell is from the display start.
  int crow = source.cursor_row - 1 - source.start_address / kScreenColumns, ccol = source.cursor_column - 1;
  if (cursor_shown(source.cursor_shape, source.char_height, &style) && crow >= 0 && crow < source.rows &&
      ccol >= 0 && ccol < kScreenColumns && at.top + crow < terminal_rows && at.left + ccol < terminal_columns) {
    frame.cursor = {true, at.top + crow, at.left + ccol, style};
  }
  return frame;
}

}  // namespace pigmento::terminal
