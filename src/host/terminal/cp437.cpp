/*
 * Converts between code page 437 bytes and Unicode, using the emulator's table forwards for output
 * and searching it backwards for typed characters.
 */
#include "host/terminal/cp437.h"

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

// The font shows byte 0 as a blank cell.
char32_t cp437_glyph(uint8_t b) { return b == 0 ? U' ' : emu::cp437_unicode(b); }

void append_cp437_utf8(std::string& out, uint8_t b) { append_utf8(out, cp437_glyph(b)); }

int cp437_from_unicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return int(cp);
  if (cp == 0xA0) return 255;
  // Stops short of 255, which the no-break space above already covers.
  for (int b = 0x80; b < 0xFF; ++b)
    if (emu::cp437_unicode(uint8_t(b)) == cp) return b;
  return -1;
}

char32_t decode_utf8(const char* s, size_t len, size_t* used) {
  auto byte = [&](size_t i) { return uint8_t(s[i]); };
  *used = 1;
  if (len == 0) return 0xFFFD;
  uint8_t b0 = byte(0);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || size_t(extra) + 1 > len) return 0xFFFD;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. On
  // failure *used stays 1, so a caller can step on by one byte.
  char32_t cp = b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(size_t(i)) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(size_t(i)) & 0x3F);
  }
  *used = size_t(extra) + 1;
  return cp;
}

}  // namespace pigmento::terminal
