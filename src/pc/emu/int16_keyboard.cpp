// INT 16h, the keyboard BIOS: a buffer of (scan code, character) words.
// When the program finds it empty, the host is asked for input; a read
// waits until a key comes.
#include "pc/emu/board.h"
#include "pc/emu/clock.h"

namespace emu {

namespace {

constexpr uint8_t EnhancedPrefix = 0xE0;
constexpr uint64_t NoCheck = ~uint64_t(0);  // character of the grey keys on an enhanced keyboard

// The standard functions (00h, 01h) give the grey keys as the classic
// keyboard did: character 0 instead of E0h.
uint16_t standard(uint16_t key) {
  return (key & 0xFF) == EnhancedPrefix && (key >> 8) != 0 ? uint16_t(key & 0xFF00) : key;
}

// The program found the buffer empty: the host may push keys, move time or
// stop the run. A machine with nobody to type can only stop a program that
// keeps asking.
void report_empty(Board& board, bool repeated) {
  board.keyboard.last_empty_check = board.calls;
  if (!board.host) throw RunStopped{RunStopped::Reason::Waiting};
  board.host->keyboard_empty(board.machine, repeated);
}

bool repeated_check(const Board& board) { return board.keyboard.last_empty_check + 1 == board.calls; }

}  // namespace

uint16_t wait_for_key(Board& board) {
  bool repeated = repeated_check(board);
  while (board.keyboard.keys.empty()) {
    const uint64_t before = board.now;
    report_empty(board, repeated);
    repeated = true;
    // Time passes while the BIOS waits, even if the host moved none.
    if (board.keyboard.keys.empty() && board.now == before)
      board.advance_to(frame_start_us(frame_at(board.now) + 1));
  }
  const uint16_t key = board.keyboard.keys.front();
  board.keyboard.keys.pop_front();
  board.keyboard.last_empty_check = NoCheck;  // a key came: the program is not polling
  return key;
}

namespace {

// 00h, 10h: wait for a key and take it -> AX.
void read_key(Call& call, bool enhanced) {
  const uint16_t key = wait_for_key(call.board);
  call.r.ax = enhanced ? key : standard(key);
}

// 01h, 11h: ZF clear and AX = the waiting key (left in the buffer), or ZF set.
void check_key(Call& call, bool enhanced) {
  Board& board = call.board;
  if (board.keyboard.keys.empty()) {
    const bool repeated = repeated_check(board);
    if (!board.host && !repeated) {
      board.keyboard.last_empty_check = board.calls;
    } else {
      report_empty(board, repeated);
    }
  }
  if (board.keyboard.keys.empty()) {
    call.set_zero(true);
    return;
  }
  const uint16_t key = board.keyboard.keys.front();
  board.keyboard.last_empty_check = NoCheck;
  call.r.ax = enhanced ? key : standard(key);
  call.set_zero(false);
}

}  // namespace

void store_key(Board& board, uint16_t key) { board.keyboard.keys.push_back(key); }

void keyboard_interrupt(Call& call) {
  BiosDataArea& bda = call.board.bda();
  switch (call.r.ah()) {
    case 0x00: return read_key(call, false);   // read keystroke
    case 0x01: return check_key(call, false);  // check for keystroke
    case 0x02: call.r.set_al(bda.shift_flags); return;  // shift flags
    case 0x05:                                  // store keystroke CX
      store_key(call.board, call.r.cx);
      call.r.set_al(0);
      return;
    case 0x10: return read_key(call, true);    // enhanced read
    case 0x11: return check_key(call, true);   // enhanced check
    case 0x12:                                  // extended shift flags
      call.r.set_al(bda.shift_flags);
      call.r.set_ah(bda.shift_flags2);
      return;
    default: return;
  }
}

}  // namespace emu
