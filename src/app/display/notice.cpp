// The notice box: a framing band, the lines in the box colours, the band
// again; colours drawn at random once a call.
#include "app/core/types.h"
#include "app/display/console.h"
#include "app/display/text_output.h"

namespace app {

namespace {

constexpr uint8_t BoxWidth = 76;    // a blank and 75 columns of text
constexpr uint8_t TextColumns = 75;
constexpr uint8_t Heart = 3;        // code page 437's heart glyph

void write_band(uint8_t b) {
  set_colours(11, uint8_t(b + 1));
  Text band;
  band.append(uint8_t(' '));
  band.append(Heart);
  band.append_repeated(' ', BoxWidth - 4);
  band.append(Heart);
  band.append(uint8_t(' '));
  write_text(band);
  write_line();
}

}  // namespace

void show_notice(uint8_t last, const NoticeLines& lines) {
  if (last >= NoticeLineCount) last = NoticeLineCount - 1;
  const uint8_t b = uint8_t(random_below(5) + 1);
  write_band(b);
  set_colours(14, b);
  for (uint8_t i = 0; i <= last; ++i) {
    const Text line = unscramble(lines.lines[i]);
    Text row;
    row.append(uint8_t(' '));
    row.append(line);
    if (line.length < TextColumns) row.append_repeated(' ', TextColumns - line.length);
    write_text(row);
    write_line();
  }
  write_band(b);
}

}  // namespace app
