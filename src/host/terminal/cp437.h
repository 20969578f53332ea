// Code page 437, the PC's character set, in Unicode: what each byte of text
// memory looks like, and the byte a typed character stands for.
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

// The glyph of byte b as the PC's font shows it: 0 as a blank, 1-31 and 127
// as their pictures, 255 as a no-break space.
char32_t cp437_glyph(uint8_t b);

// Appends the UTF-8 form of the glyph of b.
void append_cp437_utf8(std::string& out, uint8_t b);

// Appends the UTF-8 form of a code point.
using emu::append_utf8;

// The byte of code page 437 for a typed character; -1 when it has none.
// Printable ASCII maps to itself; the pictures of 1-31 are not typed.
int cp437_from_unicode(char32_t cp);

// Decodes one UTF-8 character at s (len bytes); 0xFFFD when malformed.
char32_t decode_utf8(const char* s, size_t len, size_t* used);

}  // namespace pigmento::terminal
