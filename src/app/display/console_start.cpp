// The console layer's state record and its start.
#include "app/core/bytes.h"
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

ConsoleState console_state;

void reset_console_state() { clear_bytes(&console_state, sizeof console_state); }

namespace {

// The command tail lives in the program segment prefix: length at 80h, the
// text from 81h (ended by 0Dh). Taken first, before anything could use the
// default transfer area that shares those bytes.
void take_command_tail() {
  pc::Regs r;
  r.ax = 0x6200;  // INT 21h AH=62h: get PSP segment -> BX
  pc::interrupt(pc::Vector::Dos, r);
  const uint16_t psp = r.bx;
  uint8_t length = pc::peek(psp, 0x80);
  if (length > sizeof console_state.tail) length = sizeof console_state.tail;
  pc::copy_from_far(console_state.tail, psp, 0x81, length);
  for (uint8_t i = 0; i < length; ++i) {
    if (console_state.tail[i] == 0x0D) {  // the tail ends at its carriage return
      length = i;
      break;
    }
  }
  console_state.tail_length = length;
}

}  // namespace

void start_console() {
  take_command_tail();

  pc::Regs r;
  r.ax = 0x0F00;  // INT 10h AH=0Fh: current video mode -> AL
  pc::interrupt(pc::Vector::Video, r);
  uint8_t mode = r.al() & 0x7F;  // bit 7 only says the last mode set kept memory
  if (mode > 3 && mode != 7) {
    r = {};
    r.ax = 0x0003;  // INT 10h AH=00h: set mode 3
    pc::interrupt(pc::Vector::Video, r);
    mode = 3;
  }
  console_state.last_mode = uint16_t(mode | (screen_rows() > 25 ? 0x100 : 0));

  r = {};
  r.ax = 0x0800;  // INT 10h AH=08h: character and attribute at the cursor, page 0
  pc::interrupt(pc::Vector::Video, r);
  console_state.startup_attribute = TextAttribute(r.ah() & 0x7F);
  console_state.attribute = console_state.startup_attribute;

  console_state.left = 1;
  console_state.top = 1;
  console_state.right = screen_columns();
  console_state.bottom = screen_rows();
  console_state.break_check = true;
}

}  // namespace app
