// DOS's two calls out to the program: the Ctrl-C handler (INT 23h), called
// when DOS senses a break, and the critical-error handler (INT 24h), called
// when a drive fails; the vectors set by AH=25h, and the extended error
// (AH=59h).
//
// A program's handler is code in its own memory. The emulated PC keeps the
// bytes that AH=25h points at and runs them when DOS calls the handler, as
// far as a handler of this kind goes without calling anything: loads of AL
// and AH, the carry flag, and the return (IRET, RETF, RETF n). Code beyond
// that is an error of the machine, never guessed at. Without a handler of
// the program's, the shell's are in force: a break ends the program with
// status 0; a critical error asks "Abort, Retry, Fail?" and takes a key.
#include <stdexcept>

#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

constexpr uint8_t CtrlCVector = 0x23;
constexpr uint8_t CriticalErrorVector = 0x24;
constexpr size_t HandlerBytes = 64;  // what is kept of the code at DS:DX
constexpr int HandlerSteps = 64;     // instructions run before the code counts as a loop

// How a handler gave control back.
struct HandlerReturn {
  uint8_t al = 0, ah = 0;
  bool carry = false;
  bool popped_flags = false;  // IRET: the flags DOS pushed, carry as it was
  uint16_t extra_pop = 0;     // RETF n: bytes taken off the stack beyond CS:IP
};

HandlerReturn run_handler(const std::vector<uint8_t>& code, uint8_t al, uint8_t ah) {
  HandlerReturn out;
  out.al = al;
  out.ah = ah;
  size_t ip = 0;
  auto byte = [&](size_t at) -> uint8_t {
    if (at >= code.size()) throw std::runtime_error("a DOS handler's code runs past what the emulated PC kept");
    return code[at];
  };
  for (int step = 0; step < HandlerSteps; ++step) {
    const uint8_t op = byte(ip);
    switch (op) {
      case 0xB0: out.al = byte(ip + 1); ip += 2; break;   // MOV AL, imm8
      case 0xB4: out.ah = byte(ip + 1); ip += 2; break;   // MOV AH, imm8
      case 0xF8: out.carry = false; ip += 1; break;       // CLC
      case 0xF9: out.carry = true; ip += 1; break;        // STC
      case 0x90: ip += 1; break;                          // NOP
      case 0xCF: out.popped_flags = true; return out;     // IRET
      case 0xCB: return out;                              // RETF
      case 0xCA:                                          // RETF imm16
        out.extra_pop = uint16_t(byte(ip + 1) | byte(ip + 2) << 8);
        return out;
      default:
        throw std::runtime_error("a DOS handler holds code the emulated PC does not run (opcode " +
                                 std::to_string(op) + ")");
    }
  }
  throw std::runtime_error("a DOS handler does not return");
}

// DOS's console functions, which sense a break whatever BREAK says; 06h
// and 07h never do.
bool console_function(uint8_t function) {
  return (function >= 0x01 && function <= 0x0C) && function != 0x06 && function != 0x07;
}

// Handled before DOS looks for a break: the break switch itself, the
// process's end and the PSP queries.
bool never_senses(uint8_t function) {
  switch (function) {
    case 0x06: case 0x07: case 0x33: case 0x4C: case 0x50: case 0x51: case 0x62: return true;
    default: return false;
  }
}

// A break is DOS's own flag (a Ctrl-Break came through INT 1Bh) or a ^C
// word first in the keyboard buffer (Ctrl-C 2E03h, Ctrl-2 0300h,
// Alt-keypad 3 0003h), which DOS takes out.
bool take_break(Board& board) {
  if (board.dos.break_pending) {
    board.dos.break_pending = false;
    return true;
  }
  auto& keys = board.keyboard.keys;
  if (keys.empty()) return false;
  const uint16_t word = keys.front();
  if (word != 0x2E03 && word != 0x0300 && word != 0x0003) return false;
  keys.pop_front();
  return true;
}

void to_screen(Board& board, const std::string& text) {
  for (char ch : text) board.screen_console.write(board, uint8_t(ch));
}

}  // namespace

void sense_break(Call& call, uint8_t function) {
  Board& board = call.board;
  if (never_senses(function)) return;
  if (!console_function(function) && !board.dos.break_check) return;
  if (!take_break(board)) return;
  to_screen(board, "^C\r\n");  // DOS echoes the break on the console first
  if (board.dos.break_handler.empty()) board.end_program(0);
  const HandlerReturn back = run_handler(board.dos.break_handler, call.r.al(), call.r.ah());
  // RETF with the carry set ends the program; IRET, a clear carry, or
  // RETF 2 (the stack as DOS left it: its carry is not looked at) go on
  // with the call from its start.
  if (!back.popped_flags && back.extra_pop == 0 && back.carry) board.end_program(0);
}

CriticalAction critical_error(Call& call, uint8_t drive, bool writing) {
  Board& board = call.board;
  const uint8_t ah = uint8_t((writing ? 0x01 : 0x00) | CriticalAreaData | CriticalRetryAllowed |
                             CriticalFailAllowed);
  for (;;) {
    uint8_t action;
    if (!board.dos.critical_handler.empty()) {
      action = run_handler(board.dos.critical_handler, drive, ah).al;
    } else {
      // The shell's handler: its question on the console, a key for the answer.
      to_screen(board, std::string("\r\nNot ready ") + (writing ? "writing" : "reading") + " drive " +
                           char('A' + drive) + "\r\nAbort, Retry, Fail?");
      for (;;) {
        const uint8_t key = uint8_t(wait_for_key(board) | 0x20);
        action = key == 'a' ? CriticalAbort : key == 'r' ? CriticalRetry : key == 'f' ? CriticalFail : 0xFF;
        if (action != 0xFF) {
          to_screen(board, std::string(1, char(key & ~0x20)) + "\r\n");
          break;
        }
      }
    }
    switch (action) {
      case CriticalRetry: return CriticalAction::Retry;
      case CriticalFail:
      case CriticalIgnore: return CriticalAction::Fail;  // ignore is not offered: DOS fails the call
      default: board.end_program(0);                     // abort
    }
  }
}

bool drive_ready(Call& call, uint8_t drive, bool writing) {
  const std::string& empty = call.board.config.empty_drives;
  while (empty.find(char('A' + drive)) != std::string::npos) {
    if (critical_error(call, drive, writing) == CriticalAction::Fail) {
      call.fail(FailOnInt24);
      call.extended = DriveNotReady;
      return false;
    }
  }
  return true;
}

// 25h: AL = vector, DS:DX = the handler.
void set_vector(Call& call) {
  std::vector<uint8_t>* kept = nullptr;
  if (call.r.al() == CtrlCVector) kept = &call.board.dos.break_handler;
  if (call.r.al() == CriticalErrorVector) kept = &call.board.dos.critical_handler;
  if (!kept) return;  // the machine calls no other vector of the program's
  const GuestBuffer code = call.ds_buffer();
  kept->clear();
  for (size_t i = 0; i < code.size() && i < HandlerBytes; ++i) kept->push_back(code.get(i));
}

// 59h: BX = 0 -> AX = the error of the last call that failed, BH class,
// BL suggested action, CH locus (not kept: 0).
void extended_error(Call& call) {
  call.r.ax = call.board.dos.failed_error;
  call.r.bx = 0;
  call.r.cx = 0;
}

}  // namespace emu::dos
