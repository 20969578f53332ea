// The PC's text-mode fonts, baked into the web build (generated from
// fonts-pc by glyph_table/): glyphs[byte][scan line], bit 7 the leftmost
// pixel. The 8 x 8 table uses the first 8 lines.
#pragma once

#include "front/pc/picture.h"

namespace pigmento::web {

extern const front::Glyphs kGlyphs8x16;
extern const front::Glyphs kGlyphs8x8;

}  // namespace pigmento::web
