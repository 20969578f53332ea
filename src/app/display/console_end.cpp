// Program end, plain and with the run-time error report.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// Writes no leading zeros: 203 gives "203", 40 gives "40", and 0 still gives "0".
void append_decimal(Text& text, uint8_t value) {
  if (value >= 100) text.append(uint8_t('0' + value / 100));
  if (value >= 10) text.append(uint8_t('0' + value / 10 % 10));
  text.append(uint8_t('0' + value % 10));
}

void append_hex4(Text& text, uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // Shifts of 12, 8, 4 and 0 take the high digit first and keep leading zeros, so 0x2A becomes
  // "002A".
  for (int shift = 12; shift >= 0; shift -= 4) text.append(uint8_t(digits[(value >> shift) & 15]));
}

}  // namespace

// There is one slot: a later call replaces the earlier function.
void on_fatal_end(void (*give_back)()) { console_state.fatal_give_back = give_back; }

void runtime_error(uint8_t number, uint16_t location) {
  // Taken off first: a failure while giving the screen back ends plainly.
  if (void (*give_back)() = console_state.fatal_give_back) {
    console_state.fatal_give_back = nullptr;
    give_back();
  }
  Text report("Runtime error ");
  append_decimal(report, number);
  report.append(" at ");
  append_hex4(report, 0);
  report.append(uint8_t(':'));
  append_hex4(report, location);
  report.append(uint8_t('.'));
  // Read only after give_back, which may have moved the cursor; column 1 needs no extra line
  // break.
  if (cursor_column() != 1) write_line();
  write_text(report);
  write_line();
  end_program(number);
}

void end_program(uint8_t code) {
  // Must precede pc::end_program, which does not return; it does nothing if BREAK was never taken.
  give_back_dos_breaks();
  pc::end_program(code);
}

}  // namespace app
