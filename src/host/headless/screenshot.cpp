// The screenshot: what the monitor shows (front/monitor.h), pixel for pixel,
// as a PNG.
//
// The picture starts `preset row scan` lines into its first character row;
// every character row is the font's height of scan lines and every column 8
// pixels. A pixel of the glyph shows the cell's foreground, the rest its
// background; blink is shown in its visible phase, and so is the cursor.
// Around the text area the border colour fills the overscan. A blanked
// monitor is black.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "front/monitor.h"
#include "host/headless/font.h"
#include "host/headless/output_file.h"
#include "host/headless/session.h"

namespace pigmento::headless {

namespace {

constexpr int kCellWidth = 8;
constexpr int kBorder = 16;  // pixels of overscan on every side
constexpr int kTextLines = 400;

void put_pixel(uint8_t* out, const front::Rgb& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

}  // namespace

void write_screenshot(const ScreenState& s, const std::string& path) {
  const emu::Machine::AdapterView& a = s.adapter;
  const front::MonitorSource m = front::monitor_source(a, a.palette, s.dac.data(), s.text.data(), s.pointer);
  const Font& font = pc_font(m.char_height);
  const int text_lines = a.rows > 0 ? a.rows * m.char_height : kTextLines;
  const int width = front::kScreenColumns * kCellWidth + 2 * kBorder;
  const int height = text_lines + 2 * kBorder;
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0);

  if (!front::blanked(m) && s.text.size() == front::kTextMemoryBytes) {
    const front::Rgb border = front::border_colour(m);
    for (size_t i = 0; i < pixels.size(); i += 3) put_pixel(&pixels[i], border);
    const front::AttributeColours colours(m);
    const front::MonitorCursor cursor = front::monitor_cursor(m);
    for (int y = 0; y < text_lines; ++y) {
      const int line = y + m.preset_row_scan;
      const int row = line / m.char_height, scan = line % m.char_height;
      uint8_t* out = &pixels[(size_t(y + kBorder) * size_t(width) + kBorder) * 3];
      for (int column = 0; column < front::kScreenColumns; ++column) {
        const front::MonitorCell cell = front::monitor_cell(m, colours, row, column, true);
        uint8_t bits = cell.hidden ? 0 : font.glyphs[cell.character][size_t(scan)];
        if (cursor.shown && row == cursor.row && column == cursor.column && scan >= cursor.first_line &&
            scan <= cursor.last_line)
          bits = 0xFF;
        for (int x = 0; x < kCellWidth; ++x, out += 3) put_pixel(out, (bits & (0x80 >> x)) ? cell.fg : cell.bg);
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
