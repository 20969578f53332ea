// The screenshot: the monitor's picture (front/pc/picture.h) as a PNG, blink
// in its visible phase.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "front/pc/monitor.h"
#include "front/pc/picture.h"
#include "front/pc/font.h"
#include "host/headless/output_file.h"
#include "host/headless/session.h"

namespace pigmento::headless {

namespace {

// The final screen state is painted into one RGB buffer, encoded as a PNG in memory and handed to
// write_output_file. write_screenshot fills the buffer with the border colour, then lays the
// character cells over it, one scan line at a time, with put_pixel storing three bytes per pixel.
// A failure to encode or to write leaves as a runtime_error.
void put_pixel(uint8_t* out, const front::Rgb& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

}  // namespace

void write_screenshot(const ScreenState& s, const std::string& path) {
  const emu::Machine::AdapterView& a = s.adapter;
  const front::MonitorSource m = front::monitor_source(a, a.palette, s.dac.data(), s.text.data(), s.pointer);
  const front::Font& font = front::pc_font(m.char_height);
  const int width = front::kPictureWidth, height = front::picture_height(m);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0);

  // The buffer starts as zeros, so a blanked monitor gives a black picture of the same size.
  if (!front::blanked(m) && s.text.size() == front::kTextMemoryBytes) {
    const front::Rgb border = front::border_colour(m);
    for (size_t i = 0; i < pixels.size(); i += 3) put_pixel(&pixels[i], border);
    const front::PictureCells cells(m, font.glyphs, true);
    for (int y = 0; y < front::text_scan_lines(m); ++y) {
      const front::TextLine t = front::text_line(m, y);
      uint8_t* out = &pixels[(size_t(y + front::kOverscanPixels) * size_t(width) + front::kOverscanPixels) * 3];
      for (int column = 0; column < front::kScreenColumns; ++column) {
        const front::CellPicture cell = cells.cell(t.row, column);
        const uint8_t bits = cell.bits(t.scan);
        // The highest bit is the leftmost pixel.
        for (int x = 0; x < front::kCellPixels; ++x, out += 3) put_pixel(out, (bits & (0x80 >> x)) ? cell.fg : cell.bg);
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
  // This call only computes the size. An empty vector afterwards means that either step failed.
  if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr)) png.clear();
  }
  if (png.empty()) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("the screenshot cannot be made: " + message);
  }
  // The second call sets `size` to the bytes really written, so any spare room is cut off.
  png.resize(size);
  std::string error;
  if (!write_output_file(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
    throw std::runtime_error("the screenshot cannot be written: " + error);
}

}  // namespace pigmento::headless
