// Glyphs from the outline fonts of Debian's fonts-pc, whose squares sit on a
// pixel grid: scaled so the font's ascent plus descent is one cell high and
// rendered without hinting to one bit a pixel, they give the ROM bitmaps back.
#include "front/pc/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <stdexcept>

#include "pc/emu/cp437.h"

#ifndef PIGMENTO_FONT_DIR
#define PIGMENTO_FONT_DIR "/usr/share/fonts/pc"
#endif

namespace pigmento::front {

namespace {

struct LibraryCloser {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

}  // namespace

std::string font_file(int height) {
  // The VGA's 8 x 16 font, and for 8 x 8 the font the VGA BIOS shares with
  // the CGA.
  return std::string(PIGMENTO_FONT_DIR) + (height == 8 ? "/Px_IBM_CGA.ttf" : "/Px_IBM_VGA8.ttf");
}

Font render_font(const std::string& path, int height) {
  if (height != 8 && height != 16) throw std::runtime_error("no font of height " + std::to_string(height));
  FT_Library raw_lib = nullptr;
  if (FT_Init_FreeType(&raw_lib) != 0) throw std::runtime_error("FreeType cannot start");
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> lib(raw_lib);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(lib.get(), path.c_str(), 0, &raw_face) != 0)
    throw std::runtime_error(path + ": the font cannot be loaded (is fonts-pc installed?)");
  std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw_face);

  const long extent = long(face->ascender) - long(face->descender);
  if (extent <= 0) throw std::runtime_error(path + ": the font has no height");
  // Character size in 26.6 points at 72 dpi, so one unit is one pixel.
  const long em_64 = long(height) * 64 * face->units_per_EM / extent;
  if (FT_Set_Char_Size(face.get(), 0, em_64, 72, 72) != 0)
    throw std::runtime_error(path + ": the font cannot be scaled");
  const int baseline = int((long(face->ascender) * height + extent / 2) / extent);

  Font font;
  font.height = height;
  for (int b = 1; b < 255; ++b) {
    const char32_t cp = emu::cp437_unicode(uint8_t(b));
    const FT_UInt index = FT_Get_Char_Index(face.get(), cp);
    if (index == 0) throw std::runtime_error(path + ": the font has no glyph for byte " + std::to_string(b));
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0)
      throw std::runtime_error(path + ": the glyph of byte " + std::to_string(b) + " cannot be rendered");
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows > 0)
      throw std::runtime_error(path + ": the glyph of byte " + std::to_string(b) + " is not monochrome");
    for (unsigned r = 0; r < bm.rows; ++r) {
      const int y = baseline - slot->bitmap_top + int(r);
      if (y < 0 || y >= height) continue;
      const unsigned char* row = bm.buffer + long(r) * bm.pitch;
      for (unsigned c = 0; c < bm.width; ++c) {
        const int x = slot->bitmap_left + int(c);
        if (x < 0 || x >= 8) continue;
        if (row[c >> 3] & (0x80 >> (c & 7))) font.glyphs[size_t(b)][size_t(y)] |= uint8_t(0x80 >> x);
      }
    }
  }
  return font;  // 0 and 255 stay blank
}

const Font& pc_font(int height) {
  static std::map<int, Font> cache;
  const auto it = cache.find(height);
  if (it != cache.end()) return it->second;
  return cache.emplace(height, render_font(font_file(height), height)).first->second;
}

}  // namespace pigmento::front
