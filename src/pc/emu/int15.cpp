// INT 15h, the system BIOS: AH=86h waits CX:DX microseconds of virtual time.
#include "pc/emu/board.h"

namespace emu {

namespace {

constexpr uint8_t Unsupported = 0x86;  // AH when the BIOS lacks the function

}  // namespace

void system_interrupt(Call& call) {
  if (call.r.ah() == 0x86) {
    call.board.advance_by(uint64_t(call.r.cx) << 16 | call.r.dx);
    call.set_carry(false);
    return;
  }
  call.set_carry(true);
  call.r.set_ah(Unsupported);
}

}  // namespace emu
