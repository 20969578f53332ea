// Code page 437, the character set of the VGA's ROM font, in Unicode: what
// the monitor shows for each byte of text memory. Hosts use it to show the
// screen as text.
#pragma once

#include <cstdint>
#include <string>

namespace emu {

// The character of byte b: 0 as U+0000, 1-31 and 127 as their pictures,
// 255 as U+00A0 (no-break space), the rest as code page 437.
char32_t cp437_unicode(uint8_t b);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Decodes the UTF-8 character at text[pos] and moves pos past it; -1 (pos
// past the first byte) for a malformed, overlong or surrogate sequence.
int32_t next_utf8(const std::string& text, size_t& pos);

}  // namespace emu
