// The console layer's keyboard: keystrokes through the keyboard BIOS, the
// extended keys as 0 followed by their scan code, and the Ctrl-Break check.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// The keyboard BIOS puts the word 0000h into its buffer for Ctrl-Break.
constexpr uint16_t CtrlBreakWord = 0x0000;

// Exit status of a run ended by Ctrl-Break: not an orderly end (those give
// 0), apart from the run-time's error numbers, and the status text-console
// run-times have always given a break.
constexpr uint8_t BreakExitStatus = 255;

// INT 16h AH=01h: true and the waiting word (scan x 256 + character) when a
// keystroke is in the buffer; the keystroke stays there.
bool peek_keystroke(uint16_t& word) {
  pc::Regs r;
  r.ax = 0x0100;
  pc::interrupt(pc::Vector::Keyboard, r);
  word = r.ax;
  return !r.zero();
}

// INT 16h AH=00h: waits for a keystroke and takes it from the buffer.
uint16_t take_keystroke() {
  pc::Regs r;
  r.ax = 0x0000;
  pc::interrupt(pc::Vector::Keyboard, r);
  return r.ax;
}

[[noreturn]] void act_on_break() {
  uint16_t word;
  while (peek_keystroke(word)) take_keystroke();  // the waiting keystrokes go
  console_state.scan_waiting = false;
  write_text(Text("^C"));
  write_line();
  end_program(BreakExitStatus);
}

}  // namespace

bool key_pressed() {
  if (console_state.scan_waiting) return true;
  uint16_t word;
  while (peek_keystroke(word)) {
    if (word != CtrlBreakWord || console_state.break_check) return true;
    take_keystroke();  // a Ctrl-Break while the check is off is no keystroke
  }
  return false;
}

uint8_t read_key() {
  if (console_state.scan_waiting) {
    console_state.scan_waiting = false;
    return console_state.waiting_scan;
  }
  for (;;) {
    const uint16_t word = take_keystroke();
    if (word == CtrlBreakWord) {
      if (console_state.break_check) act_on_break();
      continue;
    }
    const uint8_t ch = uint8_t(word);
    if (ch == 0) {
      console_state.scan_waiting = true;
      console_state.waiting_scan = uint8_t(word >> 8);
    }
    return ch;
  }
}

uint8_t up_case(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch; }

void set_break_check(bool on) {
  console_state.break_check = on;
  if (!on) quiet_dos_breaks();
}

}  // namespace app
