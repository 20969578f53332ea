// FreeType, loaded when the headless host first draws the PC font for a
// screenshot.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/libraries/loaded_library.h"

namespace {
// Shared by the forwarders below, so the library is opened once, by whichever runs first.
// Constructing it only stores the two strings.
pigmento::libraries::LoadedLibrary freetype{PIGMENTO_FREETYPE_SONAME, "the screenshot's font"};
}

extern "C" {

// Has the header's own name and signature, so callers link to it unchanged. A library that cannot
// be loaded shows up as a LibraryMissing exception, not as an FT_Error.
FT_Error FT_Init_FreeType(FT_Library* alibrary) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Init_FreeType);
  return real_FT_Init_FreeType(alibrary);
}

FT_Error FT_Done_FreeType(FT_Library library) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Done_FreeType);
  return real_FT_Done_FreeType(library);
}

// The real function's address sits in a static local. If its lookup throws, the static stays unset
// and the next call tries again.
FT_Error FT_New_Face(FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_New_Face);
  return real_FT_New_Face(library, filepathname, face_index, aface);
}

FT_Error FT_Done_Face(FT_Face face) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Done_Face);
  return real_FT_Done_Face(face);
}

FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 char_width, FT_F26Dot6 char_height, FT_UInt horz_resolution,
                          FT_UInt vert_resolution) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Set_Char_Size);
  return real_FT_Set_Char_Size(face, char_width, char_height, horz_resolution, vert_resolution);
}

// The result is a glyph index, with no error code to carry a failed lookup.
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Get_Char_Index);
  return real_FT_Get_Char_Index(face, charcode);
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags) {
  PIGMENTO_LIBRARY_FUNCTION(freetype, FT_Load_Glyph);
  return real_FT_Load_Glyph(face, glyph_index, load_flags);
}

}  // extern "C"
