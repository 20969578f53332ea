/*
 * Converts between code page 437 bytes and Unicode, with the way back searching a sorted inverse
 * of the emulator's mapping, and decodes UTF-8 one code point at a time.
 */
#include "host/headless/cp437.h"

#include "pc/emu/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pigmento::headless {

namespace {



// (code point, byte), sorted by code point, for the way back.
const std::array<std::pair<char16_t, uint8_t>, 256>& reverse_table() {
  static const auto table = [] {
    std::array<std::pair<char16_t, uint8_t>, 256> t{};
    for (int b = 0; b < 256; ++b) t[size_t(b)] = {char16_t(emu::cp437_unicode(uint8_t(b))), uint8_t(b)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t b) { return emu::cp437_unicode(b); }

int unicode_to_cp437(char32_t cp) {
  if (cp < 0x80 && cp != 0x7F) return int(cp);  // ASCII stands for itself, controls too
  if (cp > 0xFFFF) return -1;
  const auto& t = reverse_table();
  // Byte 0 sorts lowest, so the search cannot skip a pair with this code point, whatever its byte.
  const auto it = std::lower_bound(t.begin(), t.end(), std::pair<char16_t, uint8_t>{char16_t(cp), 0});
  if (it == t.end() || it->first != cp) return -1;
  return it->second;
}


// Expects pos below text.size(). A bad sequence gives -1 with pos moved on by one byte only, so
// decoding can resume at the very next byte.
int32_t next_utf8(const std::string& text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(pos++);
  if (c < 0x80) return c;
  int extra;
  int32_t cp, min;
  if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
  else return -1;
  size_t p = pos;
  for (int k = 0; k < extra; ++k, ++p) {
    if (p >= text.size() || (byte(p) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(p) & 0x3F);
  }
  // min refuses overlong forms: C1 81 decodes to 0x41, below the two-byte minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  pos = p;
  return cp;
}

}  // namespace pigmento::headless
