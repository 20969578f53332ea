// Number reading: leading blanks, an optional sign, then decimal digits or
// "$" and hexadecimal digits; the whole rest of the text must be the number.
#include "app/display/console.h"

namespace app {

namespace {

int hex_digit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

// Decimal values are those of a signed 32-bit integer (-2147483648 to
// 2147483647); hexadecimal ones any 32-bit pattern ($FFFFFFFF is -1), as the
// run-time's number reading takes them. Anything else gives 0.
int32_t read_number(const Text& text) {
  size_t i = 1;
  while (i <= text.length && text.at(i) == ' ') ++i;
  bool negative = false;
  if (i <= text.length && (text.at(i) == '+' || text.at(i) == '-')) {
    negative = text.at(i) == '-';
    ++i;
  }
  uint32_t magnitude = 0;
  if (i <= text.length && text.at(i) == '$') {
    ++i;
    if (i > text.length) return 0;
    for (; i <= text.length; ++i) {
      const int digit = hex_digit(text.at(i));
      if (digit < 0 || magnitude > 0x0FFFFFFFu) return 0;
      magnitude = magnitude * 16u + uint32_t(digit);
    }
  } else {
    if (i > text.length) return 0;
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i <= text.length; ++i) {
      const uint8_t ch = text.at(i);
      if (ch < '0' || ch > '9') return 0;
      const uint32_t digit = uint32_t(ch - '0');
      if (magnitude > (limit - digit) / 10u) return 0;
      magnitude = magnitude * 10u + digit;
    }
  }
  return int32_t(negative ? 0u - magnitude : magnitude);
}

}  // namespace app
