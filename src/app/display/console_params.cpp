// The command-line parameters: the command tail split into words at every
// byte of value 32 or below.
#include "app/display/console.h"
#include "app/display/console_state.h"

namespace app {

namespace {

bool separates(uint8_t ch) { return ch <= 32; }

}  // namespace

uint8_t parameter_count() {
  const ConsoleState& s = console_state;
  uint8_t count = 0;
  for (uint8_t i = 0; i < s.tail_length; ++i)
    if (!separates(s.tail[i]) && (i == 0 || separates(s.tail[i - 1]))) ++count;
  return count;
}

Text parameter(uint8_t index) {
  const ConsoleState& s = console_state;
  Text word;
  uint8_t count = 0;
  for (uint8_t i = 0; i < s.tail_length; ++i) {
    if (separates(s.tail[i])) {
      if (!word.empty()) return word;
      continue;
    }
    if (i == 0 || separates(s.tail[i - 1])) ++count;
    if (count == index) word.append(s.tail[i]);
  }
  return word;
}

}  // namespace app
