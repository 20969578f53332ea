// Code page 437 and Unicode, as the headless host's report and script see
// them.
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/cp437.h"

namespace pigmento::headless {

// The character the report shows for byte b: 0 as U+0000, 1-31 and 127 as
// their pictures, 255 as U+00A0, the rest as code page 437.
char32_t cp437_to_unicode(uint8_t b);

// The byte of code page 437 for a code point; -1 when it has none. The
// pictures of 1-31 and 127 map back to those bytes.
int unicode_to_cp437(char32_t cp);

using emu::append_utf8;

// Decodes the UTF-8 character at text[pos] and moves pos past it; returns
// -1 (pos past the first byte) for a malformed sequence.
int32_t next_utf8(const std::string& text, size_t& pos);

}  // namespace pigmento::headless
