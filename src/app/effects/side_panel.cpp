// The side panel's animations: the two colour bands that roll upward, the
// title word's colours that march to the right, the ticker and the clock.
// All but the clock write the visible page of text video memory directly
// and leave the cursor and the current attribute alone.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/effects/effects.h"

#include "pc/pc.h"

namespace app {

namespace {

constexpr uint16_t RowBytes = 160;
constexpr uint8_t RunCells = 14;  // columns 66-79, inside the panel's frame

// Offset of the cell at a 1-based column and row of the visible page.
constexpr uint16_t cell_offset(uint16_t column, uint16_t row) {
  return uint16_t((row - 1) * RowBytes + (column - 1) * 2);
}

// The title word, a blank and the version: row 8, columns 68-77, on green.
constexpr uint16_t TitleRow = 8;
constexpr uint16_t TitleFirstColumn = 68;
constexpr uint16_t TitleCells = 10;
constexpr uint8_t TitleBackground = 2;

// The ticker: row 12, characters enter at column 79 and leave at column 66.
constexpr uint16_t TickerRow = 12;
constexpr uint16_t TickerFirstColumn = 66;
constexpr uint16_t TickerLastColumn = 79;
constexpr uint8_t TickerAttributeBase = 0x39;  // light blue on cyan, up to white on cyan
constexpr uint8_t TickerMessageStart = 15;     // after the 14 leading blanks

// The clock: row 14, columns 69-76, light red on red, hours 0-12.
constexpr uint8_t ClockColumn = 69;
constexpr uint8_t ClockRow = 14;

uint8_t attribute_at(uint16_t offset) { return pc::peek(pc::TextVideoSegment, uint16_t(offset + 1)); }

}  // namespace

void paint_attribute_run(uint16_t offset, uint8_t attribute) {
  uint8_t cells[2 * RunCells];
  pc::copy_from_far(cells, pc::TextVideoSegment, offset, sizeof cells);
  for (uint8_t k = 0; k < RunCells; ++k) cells[2 * k + 1] = attribute;
  pc::copy_to_far(pc::TextVideoSegment, offset, cells, sizeof cells);
}

void roll_band_colours(uint16_t offset, uint8_t rows, uint8_t foreground) {
  if (rows == 0) return;
  // Top row first: each row takes the colour its lower neighbour had.
  for (uint8_t i = 1; i < rows; ++i) {
    paint_attribute_run(offset, attribute_at(uint16_t(offset + RowBytes)));
    offset = uint16_t(offset + RowBytes);
  }
  paint_attribute_run(offset, uint8_t(foreground + 16 * random_below(7)));
}

// The bands' top-left cells: row 2 and row 16, column 66.
constexpr uint16_t LogoBand = 290;
constexpr uint8_t LogoBandRows = 5;
constexpr uint8_t LogoBandForeground = 15;
constexpr uint16_t LowerBand = 2530;
constexpr uint8_t LowerBandRows = 8;

void roll_logo_band() { roll_band_colours(LogoBand, LogoBandRows, LogoBandForeground); }

void roll_lower_band() { roll_band_colours(LowerBand, LowerBandRows, uint8_t(random_below(15))); }

void march_title_colours() {
  const uint16_t first = cell_offset(TitleFirstColumn, TitleRow);
  uint8_t cells[2 * TitleCells];
  pc::copy_from_far(cells, pc::TextVideoSegment, first, sizeof cells);
  // Right to left: each colour moves one cell to the right, the last leaves.
  for (uint8_t k = TitleCells - 1; k >= 1; --k) cells[2 * k + 1] = cells[2 * (k - 1) + 1];
  cells[1] = uint8_t(random_below(15) + 16 * TitleBackground);
  pc::copy_to_far(pc::TextVideoSegment, first, cells, sizeof cells);
}

void ticker_step(PanelAnimation& animation, uint8_t ch) {
  constexpr uint16_t Cells = TickerLastColumn - TickerFirstColumn + 1;
  const uint16_t first = cell_offset(TickerFirstColumn, TickerRow);
  uint8_t cells[2 * Cells];
  pc::copy_from_far(cells, pc::TextVideoSegment, first, sizeof cells);
  // Left to right: the row moves one cell to the left, column 66 leaves.
  for (uint16_t k = 0; k + 1 < Cells; ++k) {
    cells[2 * k] = cells[2 * (k + 1)];
    cells[2 * k + 1] = cells[2 * (k + 1) + 1];
  }
  cells[2 * (Cells - 1)] = ch;
  cells[2 * (Cells - 1) + 1] = uint8_t(random_below(7) + TickerAttributeBase);
  pc::copy_to_far(pc::TextVideoSegment, first, cells, sizeof cells);

  // After the last character the message starts again, without the blanks.
  // A text too short to hold a message past them starts again from its
  // first character instead of running off its end.
  const uint16_t next = uint16_t(animation.ticker_index + 1);
  if (next > animation.ticker_length)
    animation.ticker_index = animation.ticker_length >= TickerMessageStart ? TickerMessageStart : 1;
  else
    animation.ticker_index = uint8_t(next);
}

void show_clock(PanelAnimation& animation) {
  const TimeOfDay t = time_of_day();
  if (t.second == animation.last_second) return;
  animation.last_second = t.second;
  // The 12-hour dial: 13-23 show as 01-11, 12 stays 12, 0 stays 00.
  const uint8_t hour = t.hour > 12 ? uint8_t(t.hour - 12) : t.hour;
  move_cursor(ClockColumn, ClockRow);
  set_colours(12, 4);
  Text clock = zero_pad(hour, 2);
  clock.append(':');
  clock.append(zero_pad(t.minute, 2));
  clock.append(':');
  clock.append(zero_pad(t.second, 2));
  write_text(clock);
}

}  // namespace app
