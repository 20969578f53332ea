// What DOS itself does on a break and on a critical error, taken in hand
// while the program wants neither to end it half-way.
//
// DOS senses Ctrl-C and Ctrl-Break on its own: always during console
// output (the ANSI hand-off), and during almost every call when BREAK is
// ON (the clock read of every pass). It echoes ^C and calls INT 23h, whose
// shell handler ends the program on the spot. A drive that fails (no disk
// in A:) makes it call INT 24h, whose shell handler asks "Abort, Retry,
// Fail?" over the screen, and Abort ends the program too. DOS puts both
// vectors back from the PSP when the program ends, however it ends; the
// BREAK switch it leaves alone, so end_program puts it back.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// The handlers' code, in the program's own memory where the vectors point.
// IRET: DOS starts the interrupted call again and goes on.
const uint8_t IgnoreBreak[] = {0xCF};
// MOV AL, 3; IRET: "fail", the call returns error 83 (the extended error
// says which).
const uint8_t FailCriticalError[] = {0xB0, 0x03, 0xCF};

void set_vector(uint8_t vector, const uint8_t* code, uint16_t size) {
  pc::Regs r;
  r.ax = uint16_t(0x2500 | vector);  // INT 21h AH=25h: vector AL := DS:DX
  pc::interrupt(pc::Vector::Dos, r, pc::Buffer{const_cast<uint8_t*>(code), size, pc::BufferReg::DX});
}

}  // namespace

void quiet_dos_breaks() {
  if (console_state.dos_break_taken) return;
  pc::Regs r;
  r.ax = 0x3300;  // INT 21h AX=3300h: BREAK -> DL
  pc::interrupt(pc::Vector::Dos, r);
  console_state.dos_break_found = r.dl();
  console_state.dos_break_taken = true;
  r = {};
  r.ax = 0x3301;  // AX=3301h: BREAK := DL (0: sensed during console I/O only)
  r.dx = 0;
  pc::interrupt(pc::Vector::Dos, r);
  set_vector(0x23, IgnoreBreak, sizeof IgnoreBreak);
}

void give_back_dos_breaks() {
  if (!console_state.dos_break_taken) return;
  console_state.dos_break_taken = false;
  pc::Regs r;
  r.ax = 0x3301;
  r.set_dl(console_state.dos_break_found);
  pc::interrupt(pc::Vector::Dos, r);
  // A Ctrl-Break that DOS noted while BREAK was off is still pending, and
  // with BREAK ON it would be sensed after the program's end, in the next
  // lines of a batch file (and end the next program at its start). INT 21h
  // AH=0Bh (input status) lets DOS look for it now, while the Ctrl-C
  // handler is still the one that goes on: a console call, where DOS looks
  // whatever BREAK says, and after BREAK is back for a DOS that looks only
  // with BREAK ON.
  r = {};
  r.ax = 0x0B00;
  pc::interrupt(pc::Vector::Dos, r);
}

void fail_critical_errors() { set_vector(0x24, FailCriticalError, sizeof FailCriticalError); }

}  // namespace app
