// Fuzz target: the strict UTF-8 decoder that every host reads parameters,
// script texts and typed keys with. Whatever it accepts is a scalar value
// whose shortest encoding is exactly the bytes it took; what it refuses
// costs one byte, so decoding always moves on. A code point that maps to
// code page 437 comes back from the byte it maps to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/emu/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const int32_t cp = emu::next_utf8(text, pos);
    if (cp < 0) {
      if (pos != start + 1) std::abort();
      continue;
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) std::abort();
    std::string encoded;
    emu::append_utf8(encoded, char32_t(cp));
    if (text.substr(start, pos - start) != encoded) std::abort();  // overlong, or bytes lost
    const int byte = emu::unicode_to_cp437(char32_t(cp));
    if (byte >= 0 && cp >= 0x80 && emu::cp437_unicode(uint8_t(byte)) != char32_t(cp)) std::abort();
  }
  return 0;
}
