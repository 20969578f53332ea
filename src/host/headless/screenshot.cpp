// The screenshot: what the monitor shows, pixel for pixel, as a PNG.
//
// The CRT controller starts the picture at its start address and skips the
// first `preset row scan` lines of the first character row; every character
// row is the font's height of scan lines and every column 8 pixels. A pixel
// of the glyph shows the foreground, the rest the background: each an index
// into the 16 palette registers, whose 6-bit value picks one of the DAC's
// colours (the colour select register stays at 0). With blink on, attribute
// bit 7 blinks the character instead of brightening the background; the
// picture shows the phase in which the character is visible. Around the text
// area the overscan register's DAC colour fills the border. With screen
// refresh off, or the attribute controller's palette given to the CPU
// (index bit 5 clear), the monitor is black.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/headless/font.h"
#include "host/headless/output_file.h"
#include "host/headless/session.h"

namespace pigmento::headless {

namespace {

constexpr int kColumns = 80;
constexpr int kCellWidth = 8;
constexpr int kBorder = 16;  // pixels of overscan on every side
constexpr int kTextLines = 400;

struct Rgb {
  uint8_t r, g, b;
};

Rgb dac_colour(const ScreenState& s, uint8_t index) {
  const auto eight = [](uint8_t six) { return uint8_t((six & 63) << 2 | (six & 63) >> 4); };
  return {eight(s.dac[index * 3u]), eight(s.dac[index * 3u + 1]), eight(s.dac[index * 3u + 2])};
}

}  // namespace

void write_screenshot(const ScreenState& s, const std::string& path) {
  const emu::Machine::AdapterView& a = s.adapter;
  const int char_height = a.char_height == 8 ? 8 : 16;
  const Font& font = pc_font(char_height);
  const int text_lines = a.rows > 0 ? a.rows * char_height : kTextLines;
  const int width = kColumns * kCellWidth + 2 * kBorder;
  const int height = text_lines + 2 * kBorder;
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0);

  if (a.refresh && a.palette_source && !s.text.empty()) {
    const Rgb border = dac_colour(s, a.border);
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = border.r;
      pixels[i + 1] = border.g;
      pixels[i + 2] = border.b;
    }
    // The CRT controller's cursor, in its visible phase: bit 5 of the
    // cursor start register switches it off.
    const int cursor_start = a.cursor_start & 0x1F;
    const int cursor_end = a.cursor_end & 0x1F;
    const bool cursor_on = (a.cursor_start & 0x20) == 0 && cursor_start <= cursor_end;
    const unsigned cursor_cell = a.cursor_location % 16384u;

    Rgb colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = dac_colour(s, uint8_t(a.palette[i] & 63));
    for (int y = 0; y < text_lines; ++y) {
      const int line = y + a.shown_preset_row_scan;
      const int row = line / char_height, scan = line % char_height;
      uint8_t* out = &pixels[(size_t(y + kBorder) * size_t(width) + kBorder) * 3];
      for (int col = 0; col < kColumns; ++col) {
        const unsigned cell = unsigned(a.shown_start_address) + unsigned(row * kColumns + col);
        const size_t at = (size_t(cell) * 2) % s.text.size();
        const uint8_t ch = s.text[at], attr = s.text[(at + 1) % s.text.size()];
        const Rgb fg = colours[attr & 15];
        const Rgb bg = colours[a.blink ? (attr >> 4) & 7 : attr >> 4];
        uint8_t bits = font.glyphs[ch][size_t(scan)];
        if (cursor_on && cell % 16384u == cursor_cell && scan >= cursor_start && scan <= cursor_end) bits = 0xFF;
        for (int x = 0; x < kCellWidth; ++x, out += 3) {
          const Rgb& c = (bits & (0x80 >> x)) ? fg : bg;
          out[0] = c.r;
          out[1] = c.g;
          out[2] = c.b;
        }
      }
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // Encoded in memory and then written as one file: libpng's own file
  // writer removes the file it was given when a write fails.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr)) png.clear();
  }
  if (png.empty()) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("the screenshot cannot be made: " + message);
  }
  png.resize(size);
  std::string error;
  if (!write_output_file(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
    throw std::runtime_error("the screenshot cannot be written: " + error);
}

}  // namespace pigmento::headless
