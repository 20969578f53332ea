// Code page 437, the character set of the VGA's ROM font, and Unicode in
// both directions: what the monitor shows for each byte of text memory, and
// the byte that a character from outside (a typed or given text) stands for.
// Every host reads and writes code page 437 through here, with the one
// UTF-8 decoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emu {

// The character of byte b: 0 as U+0000, 1-31 and 127 as their pictures,
// 255 as U+00A0 (no-break space), the rest as code page 437.
char32_t cp437_unicode(uint8_t b);

// The character the ROM font draws for byte b: as cp437_unicode, but 0 is
// a blank cell like the space.
char32_t cp437_glyph(uint8_t b);

// The byte of code page 437 for a code point; -1 when it has none. ASCII
// stands for itself, its control characters and DEL too; the pictures of
// 1-31 and 127 map back to those bytes, and every other character to the
// byte that shows it.
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Decodes the UTF-8 character at text[pos] (pos < text.size()) and moves pos
// past it. Strict: -1, with pos past the first byte only, for a stray or
// invalid byte, a truncated sequence, an overlong form, a surrogate or a
// code point above U+10FFFF.
int32_t next_utf8(std::string_view text, size_t& pos);

}  // namespace emu
