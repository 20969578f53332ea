// The text cursor: shape and position per display page.
#include "pc/emu/video_bios.h"

namespace emu::video {

namespace {

constexpr uint8_t CursorOff = 0x20;  // cursor start bit 5

// Cursor emulation: a shape given for an 8-line cell is drawn at the same
// place in a taller one. Lines 0-3 count from the top, lines 4-7 from the
// bottom, one line above the cell's last (which a VGA font leaves empty):
// 0607h becomes lines 13-14 of a 16-line cell and 11-12 of a 14-line cell.
// Shapes that are hidden, run backwards or reach beyond line 7 go to the
// CRT controller as they are.
uint8_t emulated_line(uint8_t line, int height) {
  return line < 4 ? line : uint8_t(height - 9 + line);
}

}  // namespace

void apply_cursor_shape(Board& board, uint16_t shape) {
  BiosDataArea& bda = board.bda();
  bda.cursor_shape = shape;
  uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
  const int height = bda.char_height;
  const bool emulate = (bda.video_control & BdaNoCursorEmulation) == 0;
  if (emulate && height > 8 && (start & CursorOff) == 0 && start <= end && end <= 7) {
    start = emulated_line(start, height);
    end = emulated_line(end, height);
  }
  crtc_write(board.vga, CrtcCursorStart, start);
  crtc_write(board.vga, CrtcCursorEnd, end);
}

void apply_cursor_location(Board& board) {
  const BiosDataArea& bda = board.bda();
  const uint16_t position = bda.cursor_position[bda.active_page & 7];
  const uint16_t cell =
      uint16_t(bda.page_start / 2 + (position >> 8) * bda.columns + (position & 0xFF));
  crtc_write(board.vga, CrtcCursorHigh, uint8_t(cell >> 8));
  crtc_write(board.vga, CrtcCursorLow, uint8_t(cell));
}

// 01h: CH = start line (bit 5: no cursor), CL = end line.
void set_cursor_shape(Call& call) { apply_cursor_shape(call.board, call.r.cx); }

// 02h: BH = page, DH = row, DL = column.
void set_cursor_position(Call& call) {
  BiosDataArea& bda = call.board.bda();
  const uint8_t page = call.r.bh() & 7;
  bda.cursor_position[page] = call.r.dx;
  if (page == bda.active_page) apply_cursor_location(call.board);
}

// 03h: BH = page -> DH = row, DL = column, CX = shape.
void get_cursor(Call& call) {
  const BiosDataArea& bda = call.board.bda();
  call.r.dx = bda.cursor_position[call.r.bh() & 7];
  call.r.cx = bda.cursor_shape;
}

}  // namespace emu::video
