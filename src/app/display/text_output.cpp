// Output helpers: texts with inline colour switches, centred lines,
// zero-padded numbers, the two-colour setter, text put straight into the
// off-screen area of video memory, and unscrambling of stored texts.
#include "app/display/text_output.h"

#include "app/display/console.h"
#include "pc/pc.h"

namespace app {

namespace {

constexpr uint16_t OffscreenStart = 8000;  // behind the visible 80 x 50 screen
constexpr uint16_t RowBytes = 160;

}  // namespace

void write_coloured(const Text& text) {
  size_t i = 1;
  while (i <= text.length) {
    if (text.at(i) == ColourEscape) {
      if (i + 2 > text.length) return;  // an escape cut short ends the text
      set_colours(text.at(i + 1), text.at(i + 2));
      i += 3;
    } else {
      // Runs of plain characters go out in one write.
      const size_t start = i;
      while (i <= text.length && text.at(i) != ColourEscape) ++i;
      write_text(text.slice(start, i - start));
    }
  }
}

void write_centred(const Text& text) {
  const int width = window_right() - window_left() + 1;
  const int column = (width - int(text.length)) / 2 + 1;  // truncates toward zero
  if (column >= 1) move_cursor(uint8_t(column), cursor_row());
  write_text(text);
  write_line();
}

Text zero_pad(uint8_t value, uint8_t width) {
  uint8_t digits[3];
  uint8_t count = 0;
  do {
    digits[count++] = uint8_t('0' + value % 10);
    value = uint8_t(value / 10);
  } while (value != 0);
  Text s;
  if (count < width) {
    const uint8_t zeros = uint8_t(width - count);
    s.append_repeated('0', zeros < 3 ? zeros : 3);
  }
  while (count > 0) s.append(digits[--count]);
  return s;
}

void set_colours(uint8_t foreground, uint8_t background) {
  set_text_colour(foreground);
  set_text_background(background);
}

void put_offscreen_text(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
                        const Text& text) {
  uint8_t cells[2 * 255];
  const uint8_t attribute = uint8_t(foreground + 16 * background);
  for (uint8_t k = 0; k < text.length; ++k) {
    cells[2 * k] = text.bytes[k];
    cells[2 * k + 1] = attribute;
  }
  const uint16_t start = uint16_t(OffscreenStart + (row - 1) * RowBytes + (column - 1) * 2);
  pc::copy_to_far(pc::TextVideoSegment, start, cells, uint16_t(2 * text.length));
}

Text unscramble(const Text& text) {
  Text plain = text;
  for (uint8_t i = 0; i < plain.length; ++i) plain.bytes[i] = uint8_t(plain.bytes[i] ^ ScrambleKey);
  return plain;
}

}  // namespace app
