// The monitor model: what each cell, the cursor and the picture show for
// given adapter registers, and a machine read the way every host reads it.
#include <gtest/gtest.h>

#include <vector>

#include "front/pc/monitor.h"
#include "pc/emu/clock.h"
#include "pc/emu/machine.h"
#include "pc/pc.h"

namespace pigmento::front {
namespace {

// The source points into this struct's own buffers, so use a Screen where it was made: a copy's
// source would still read the first one's memory. Tests change the registers through source and
// the colours through palette.
struct Screen {
  std::vector<uint8_t> text = std::vector<uint8_t>(kTextMemoryBytes);
  uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  MonitorSource source;
  Screen() {
    // Red alone differs between entries 0 to 63, so comparing two colours tells which DAC entry
    // was reached. The palette holds only numbers in that range.
    for (int i = 0; i < 64; ++i) dac[size_t(i) * 3] = uint8_t(i);  // entry i: red i
    source.text_memory = text.data();
    source.palette = palette;
    source.dac = dac.data();
    source.rows = 50;
    source.char_height = 8;
  }
  // A cell is two bytes, the character and then its attribute.
  void put(uint32_t cell, uint8_t ch, uint8_t attr) {
    text[text_offset(cell)] = ch;
    text[text_offset(cell) + 1] = attr;
  }
  Rgb red(int entry) const { return dac_colour(dac.data(), uint8_t(entry)); }
};

TEST(Monitor, TextMemoryWrapsAtItsEnd) {
  EXPECT_EQ(text_offset(0), 0u);
  EXPECT_EQ(text_offset(kTextMemoryCells - 1), kTextMemoryBytes - 2);
  EXPECT_EQ(text_offset(kTextMemoryCells + 3), 6u);
  Screen s;
  s.put(kTextMemoryCells - 1, 'Z', 0x07);
  s.put(0, 'A', 0x07);
  std::vector<uint8_t> cells;
  // Two cells from the last one on: the second must come from offset 0, not from past the buffer.
  copy_text_cells(s.text.data(), kTextMemoryCells - 1, 2, cells);
  EXPECT_EQ(cells, (std::vector<uint8_t>{'Z', 0x07, 'A', 0x07}));
  s.source.start_address = uint16_t(kTextMemoryCells - 1);
  const AttributeColours colours(s.source);
  EXPECT_EQ(monitor_cell(s.source, colours, 0, 1, true).character, 'A') << "the display start wraps too";
}

TEST(Monitor, ACellsColoursGoThroughPaletteDacBlinkAndPointer) {
  Screen s;
  // Register 1 now differs from its own number, so a lookup that skipped the palette would give
  // entry 1 instead of 33. It must be set before the colours are made from the source.
  s.palette[1] = 33;
  // The low four bits, 0Eh, pick register 14, which holds 62; bits 4 to 6 pick register 1.
  s.put(0, 'X', 0x9E);  // yellow on blue, bit 7 set
  const AttributeColours colours(s.source);
  MonitorCell c = monitor_cell(s.source, colours, 0, 0, true);
  EXPECT_EQ(c.character, 'X');
  EXPECT_EQ(c.fg, s.red(62));
  EXPECT_EQ(c.bg, s.red(33)) << "blink on: background 1, not 9";
  EXPECT_FALSE(c.hidden);
  c = monitor_cell(s.source, colours, 0, 0, false);
  EXPECT_TRUE(c.hidden) << "the dark phase";
  EXPECT_EQ(c.fg, c.bg);
  // The colours were made while blink was on and are used again here, so the blink setting has to
  // take effect at each call. Bit 7 now adds 8 to background 1, and register 9 holds 57.
  s.source.blink = false;
  EXPECT_EQ(monitor_cell(s.source, colours, 0, 0, false).bg, s.red(57)) << "bright background 9";
  // Blink must still be off here: with it on, E9h would have background 6 instead of 14.
  s.source.pointer_column = 0;
  s.source.pointer_row = 0;
  c = monitor_cell(s.source, colours, 0, 0, true);
  EXPECT_EQ(c.fg, s.red(57)) << "9Eh XOR 77h = E9h: light blue";
  EXPECT_EQ(c.bg, s.red(62)) << "on yellow";
}

TEST(Monitor, TheCursorIsWhereAndAsTheControllerHoldsIt) {
  Screen s;
  s.source.cursor_start = 0x06;
  s.source.cursor_end = 0x07;
  s.source.start_address = 80;
  // Cell 245 less the start 80 is 165, which is two rows of 80 and 5 columns.
  s.source.cursor_location = 80 * 3 + 5;
  MonitorCursor c = monitor_cursor(s.source);
  ASSERT_TRUE(c.shown);
  EXPECT_EQ(c.row, 2) << "counted from the display start";
  EXPECT_EQ(c.column, 5);
  EXPECT_EQ(c.first_line, 6);
  EXPECT_EQ(c.last_line, 7);
  s.source.cursor_end = 0x1F;
  EXPECT_EQ(monitor_cursor(s.source).last_line, 7) << "cut at the cell's last line";
  s.source.cursor_location = 79;
  EXPECT_FALSE(monitor_cursor(s.source).shown) << "above the display start";
  // 4080 less 80 is 4000, the first cell of row 50, while the shown rows are 0 to 49.
  s.source.cursor_location = 80 * 51;
  EXPECT_FALSE(monitor_cursor(s.source).shown) << "below the last row";
  s.source.preset_row_scan = 3;
  EXPECT_TRUE(monitor_cursor(s.source).shown) << "in the row a smooth scroll brings in";
  s.source.palette_source = false;
  EXPECT_FALSE(monitor_cursor(s.source).shown) << "a blanked monitor shows no cursor";
  EXPECT_TRUE(blanked(s.source));
}

TEST(Monitor, WholeRowsOfASmoothScrollAreRoundedToTheNearest) {
  Screen s;
  // Cells are 8 lines high, so half a row is 4: 11 lines are nearer to one row, and 12, exactly
  // halfway, goes up to two.
  for (auto [preset, rows] : {std::pair{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}}) {
    s.source.preset_row_scan = uint8_t(preset);
    EXPECT_EQ(whole_row_shift(s.source), rows) << preset;
  }
}

// What every host reads of a machine: the shown display start, the CRT
// controller's cursor, the pointer while the driver shows it.
TEST(Monitor, AMachineIsReadAsTheMonitorShowsIt) {
  emu::Machine machine;
  MonitorSource s = monitor_source(machine);
  EXPECT_EQ(s.rows, 25);
  EXPECT_EQ(s.char_height, 16);
  EXPECT_EQ(s.cursor_location, 80) << "the BIOS cursor's row 2";
  EXPECT_EQ(s.pointer_column, -1) << "no pointer until the program shows it";
  // pc::interrupt names no machine and reaches the bound one, so the binding must span both mouse
  // calls.
  emu::bind_machine(&machine);
  pc::Regs r;
  r.ax = 0x0000;  // reset the mouse driver
  pc::interrupt(pc::Vector::Mouse, r);
  r.ax = 0x0001;  // show the pointer
  pc::interrupt(pc::Vector::Mouse, r);
  emu::bind_machine(nullptr);
  // Pointer positions count 8 to a cell both ways, even though the characters here are 16 lines
  // high: 96 and 32 give column 12, row 4.
  machine.set_pointer(8 * 12, 8 * 4, 0);
  s = monitor_source(machine);
  EXPECT_EQ(s.pointer_column, 12);
  EXPECT_EQ(s.pointer_row, 4);
  EXPECT_TRUE(emu::blink_visible(machine.frames()));
}

}  // namespace
}  // namespace pigmento::front
