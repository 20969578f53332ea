// The PC's text-mode fonts for the screenshot: all 256 code page 437 glyphs
// as exact monochrome bitmaps, rendered once from the PC fonts package.
#pragma once

#include <cstdint>
#include <string>

#include "front/pc/picture.h"

namespace pigmento::front {

struct Font {
  int height = 16;  // 16 (the VGA's 8 x 16) or 8 (its 8 x 8)
  front::Glyphs glyphs{};  // glyphs[byte][scan line]: bit 7 is the leftmost of the 8 pixels
};

// The font file for a character height.
std::string font_file(int height);

// The font of that height (16 or 8), rendered on first use and kept for the
// process. Throws std::runtime_error when the font cannot be loaded.
const Font& pc_font(int height);

// Renders the font file at `path` for a cell of 8 x height; throws on error.
Font render_font(const std::string& path, int height);

}  // namespace pigmento::front
