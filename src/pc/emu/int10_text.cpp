// Text output services: scrolling, reading and writing cells, teletype.
#include <algorithm>

#include "pc/emu/video_bios.h"

namespace emu::video {

namespace {

struct Window {
  int top, left, bottom, right;
};

// The window of a scroll call, cut to the screen; false when empty.
bool scroll_window(const Call& call, Window& w) {
  const Board& board = call.board;
  w.top = call.r.ch();
  w.left = call.r.cl();
  w.bottom = std::min<int>(call.r.dh(), board.rows() - 1);
  w.right = std::min<int>(call.r.dl(), board.columns() - 1);
  return w.top <= w.bottom && w.left <= w.right;
}

void copy_row(Board& board, const Window& w, int from, int to) {
  const uint8_t page = board.bda().active_page;
  for (int c = w.left; c <= w.right; ++c) {
    const uint32_t src = cell_address(board, page, c, from), dst = cell_address(board, page, c, to);
    board.memory.write(dst, board.memory.read(src));
    board.memory.write(dst + 1, board.memory.read(src + 1));
  }
}

void blank_row(Board& board, const Window& w, int row, uint8_t attribute) {
  const uint8_t page = board.bda().active_page;
  for (int c = w.left; c <= w.right; ++c) {
    const uint32_t a = cell_address(board, page, c, row);
    board.memory.write(a, ' ');
    board.memory.write(a + 1, attribute);
  }
}

void scroll(Board& board, const Window& w, int lines, uint8_t attribute, bool up) {
  const int height = w.bottom - w.top + 1;
  if (lines == 0 || lines > height) lines = height;  // 0: clear the window
  if (up) {
    for (int row = w.top; row + lines <= w.bottom; ++row) copy_row(board, w, row + lines, row);
    for (int row = w.bottom - lines + 1; row <= w.bottom; ++row) blank_row(board, w, row, attribute);
  } else {
    for (int row = w.bottom; row - lines >= w.top; --row) copy_row(board, w, row - lines, row);
    for (int row = w.top; row < w.top + lines; ++row) blank_row(board, w, row, attribute);
  }
}

void write_run(Call& call, bool with_attribute) {
  Board& board = call.board;
  if (!current_mode(board).text) return;
  const uint8_t page = call.r.bh() & 7;
  const uint16_t position = board.bda().cursor_position[page];
  uint32_t a = cell_address(board, page, position & 0xFF, position >> 8);
  const uint32_t end = board.text_base() + TextMemorySize;
  for (uint16_t i = 0; i < call.r.cx && a < end; ++i, a += 2) {
    board.memory.write(a, call.r.al());
    if (with_attribute) board.memory.write(a + 1, call.r.bl());
  }
}

constexpr uint8_t Bell = 0x07, Backspace = 0x08, LineFeed = 0x0A, CarriageReturn = 0x0D;

}  // namespace

uint32_t cell_address(const Board& board, uint8_t page, int column, int row) {
  const BiosDataArea& bda = board.bda();
  return board.text_base() + uint32_t(page & 7) * bda.page_size +
         uint32_t(row * bda.columns + column) * 2;
}

// 06h: AL = lines (0 clears), BH = fill attribute, CH/CL top left, DH/DL bottom right.
void scroll_up(Call& call) {
  Window w;
  if (current_mode(call.board).text && scroll_window(call, w)) scroll(call.board, w, call.r.al(), call.r.bh(), true);
}

// 07h: as 06h, downwards.
void scroll_down(Call& call) {
  Window w;
  if (current_mode(call.board).text && scroll_window(call, w)) scroll(call.board, w, call.r.al(), call.r.bh(), false);
}

// 08h: BH = page -> AL = character, AH = attribute at the cursor.
void read_cell(Call& call) {
  Board& board = call.board;
  const uint8_t page = call.r.bh() & 7;
  const uint16_t position = board.bda().cursor_position[page];
  const uint32_t a = cell_address(board, page, position & 0xFF, position >> 8);
  call.r.ax = uint16_t(board.memory.read(a + 1) << 8 | board.memory.read(a));
}

// 09h: AL = character, BL = attribute, BH = page, CX = count; the cursor stays.
void write_cells(Call& call) { write_run(call, true); }

// 0Ah: as 09h, the attributes stay.
void write_characters(Call& call) { write_run(call, false); }

// 0Eh: AL = character, on the active page. Bell, backspace, carriage return
// and line feed act; the rest is written keeping the cell's attribute. At
// the bottom the screen scrolls up, the new line in the attribute of the
// cell the cursor was on.
void teletype(Call& call) {
  Board& board = call.board;
  BiosDataArea& bda = board.bda();
  const uint8_t page = bda.active_page;
  int column = bda.cursor_position[page] & 0xFF, row = bda.cursor_position[page] >> 8;
  const uint8_t ch = call.r.al();
  bool line_feed = false;
  switch (ch) {
    case Bell: return beep(board);
    case Backspace:
      if (column > 0) --column;
      break;
    case CarriageReturn: column = 0; break;
    case LineFeed: line_feed = true; break;
    default:
      if (current_mode(board).text) board.memory.write(cell_address(board, page, column, row), ch);
      if (++column >= board.columns()) {
        column = 0;
        line_feed = true;
      }
      break;
  }
  if (line_feed) {
    if (row + 1 < board.rows()) {
      ++row;
    } else if (current_mode(board).text) {
      const uint8_t attribute = board.memory.read(cell_address(board, page, column, row) + 1);
      scroll(board, Window{0, 0, board.rows() - 1, board.columns() - 1}, 1, attribute, true);
    }
  }
  bda.cursor_position[page] = uint16_t(row << 8 | column);
  if (page == bda.active_page) apply_cursor_location(board);
}

// The BIOS beep: PIT channel 2 at 896 Hz, speaker on for an eighth of a
// second, then the gate as it was.
void beep(Board& board) {
  constexpr uint16_t BeepDivisor = 1331;
  constexpr uint64_t BeepUs = 125000;
  const uint8_t gate = board.speaker.gate_value() & 0x0F;
  board.speaker.control(0xB6, board.now);
  board.speaker.counter(uint8_t(BeepDivisor), board.now);
  board.speaker.counter(uint8_t(BeepDivisor >> 8), board.now);
  board.speaker.gate(uint8_t(gate | 0x03), board.now);
  board.advance_by(BeepUs);
  board.speaker.gate(uint8_t(gate & ~0x03), board.now);
}

}  // namespace emu::video
