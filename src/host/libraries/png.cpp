// libpng, loaded when the headless host writes its first screenshot.
#include <png.h>

#include "host/libraries/loaded_library.h"

namespace {
// One handle serves both forwarders, while each keeps its own function pointer.
pigmento::libraries::LoadedLibrary libpng{PIGMENTO_LIBPNG_SONAME, "the screenshot"};
}

extern "C" {

// The int result is libpng's own; a failed load or lookup leaves as LibraryMissing instead.
int png_image_write_to_memory(png_imagep image, void* memory, png_alloc_size_t* memory_bytes,
                               int convert_to_8bit, const void* buffer, png_int_32 row_stride,
                               const void* colormap) {
  PIGMENTO_LIBRARY_FUNCTION(libpng, png_image_write_to_memory);
  return real_png_image_write_to_memory(image, memory, memory_bytes, convert_to_8bit, buffer, row_stride,
                                        colormap);
}

// Looks up its own function, so it can throw LibraryMissing too.
void png_image_free(png_imagep image) {
  PIGMENTO_LIBRARY_FUNCTION(libpng, png_image_free);
  real_png_image_free(image);
}

}  // extern "C"
