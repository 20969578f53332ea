// The PC's text-mode fonts, baked into the web build (generated from
// fonts-pc by glyph_table/): glyphs[byte][scan line], bit 7 the leftmost
// pixel. The 8 x 8 table uses the first 8 lines.
#pragma once

#include <cstdint>

namespace pigmento::web {

extern const uint8_t kGlyphs8x16[256][16];
extern const uint8_t kGlyphs8x8[256][16];

}  // namespace pigmento::web
