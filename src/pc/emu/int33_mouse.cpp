// INT 33h, the mouse driver, functions 0 to 4. In the text modes the
// driver counts 8 units to a character cell both ways and gives positions
// on cell boundaries. Without a driver the vector leads to a bare return:
// registers stay as they were.
#include <algorithm>

#include "pc/emu/board.h"

namespace emu {

namespace {

constexpr uint16_t DriverInstalled = 0xFFFF;
constexpr uint16_t Buttons = 2;
constexpr int UnitsPerCell = 8;

uint16_t clamp_x(const Board& board, int x) {
  return uint16_t(std::clamp(x, 0, board.columns() * UnitsPerCell - 1) & ~(UnitsPerCell - 1));
}
uint16_t clamp_y(const Board& board, int y) {
  return uint16_t(std::clamp(y, 0, board.rows() * UnitsPerCell - 1) & ~(UnitsPerCell - 1));
}

}  // namespace

void mouse_interrupt(Call& call) {
  Board& board = call.board;
  MouseState& mouse = board.mouse;
  if (!mouse.installed) return;
  switch (call.r.ax) {
    case 0x0000:  // reset: pointer hidden, in the middle of the screen
      mouse.visibility = -1;
      mouse.x = clamp_x(board, board.columns() * UnitsPerCell / 2);
      mouse.y = clamp_y(board, board.rows() * UnitsPerCell / 2);
      call.r.ax = DriverInstalled;
      call.r.bx = Buttons;
      return;
    case 0x0001:  // show pointer
      if (mouse.visibility < 0) ++mouse.visibility;
      return;
    case 0x0002:  // hide pointer
      --mouse.visibility;
      return;
    case 0x0003:  // position and buttons -> BX buttons, CX x, DX y
      if (board.host) board.host->pointer_read(board.machine);
      call.r.bx = mouse.buttons;
      call.r.cx = clamp_x(board, mouse.x);
      call.r.dx = clamp_y(board, mouse.y);
      return;
    case 0x0004:  // place pointer at CX, DX
      mouse.x = clamp_x(board, int16_t(call.r.cx));
      mouse.y = clamp_y(board, int16_t(call.r.dx));
      return;
    default: return;
  }
}

}  // namespace emu
