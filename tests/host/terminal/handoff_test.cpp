// What a run leaves in the user's terminal besides its colours: the ANSI
// driver's attribute, and the rows the program wrote on its screen.
#include <gtest/gtest.h>

#include <vector>

#include "host/terminal/handoff.h"
#include "virtual_terminal.h"

namespace pigmento::terminal {
namespace {

using testing::VirtualTerminal;

// Attributes hold the background in the high nibble and the foreground in the low one, and DOS
// numbers red and blue the other way round from ANSI. So 44;33;1 gives 0x1E: ANSI blue 4 becomes
// 1, and yellow 3 becomes 6, plus 8 for bold. A 5 adds bit 7, hence 0x9E.
TEST(AnsiAttribute, FollowsTheProgramsSequences) {
  struct {
    const char* bytes;
    uint8_t attribute;
  } cases[] = {
      {"\x1b[0m\x1b[40;37m", 0x07},   {"\x1b[0m\x1b[44;33;1m", 0x1E}, {"\x1b[0m\x1b[44;33;5;1m", 0x9E},
      {"\x1b[0m\x1b[41;37;1m", 0x4F}, {"\x1b[0m\x1b[47;30m", 0x70},   {"\x1b[0m\x1b[40;35;1m", 0x0D},
      {" \x1b[1D\x1b[0m", 0x07},       {"\x1b[m", 0x07},               {"text\x1b[44mmore", 0x1E},
  };
  // Starting from 0x2E shows what a sequence leaves alone: a lone 44 changes the background and
  // keeps the foreground E.
  for (auto& c : cases) EXPECT_EQ(track_sgr(0x2E, c.bytes), c.attribute) << ::testing::PrintToString(std::string(c.bytes));
  // The round trip starts from an unrelated attribute, so a sequence that left any bit to the
  // previous state would fail for some value.
  for (int a = 0; a < 256; ++a) EXPECT_EQ(track_sgr(0x5A, sgr_for_attribute(uint8_t(a))), a) << a;
  EXPECT_EQ(sgr_for_attribute(0x07), "\x1b[0m");
  EXPECT_EQ(sgr_for_attribute(0x1E), "\x1b[0m\x1b[44;33;1m");
}

// Only a complete sequence with a basic colour counts: bold and blink alone, a reset, the indexed
// form 38;5;3 and an unfinished 44 do not.
TEST(AnsiAttribute, ColoursHandedOverAreSgrColours) {
  struct {
    const char* bytes;
    bool colours;
  } cases[] = {
      {"\x1b[0m\x1b[44;33;1m", true}, {"\x1b[0m", false},           {" \x1b[1D\x1b[0m", false},
      {"\x1b[1;5m", false},           {"\x1b[47;30m", true},         {"x\x1b[37mx", true},
      {"\x1b[38;5;3m", false},        {"\x1b[44", false},            {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(hands_over_colours(c.bytes), c.colours) << ::testing::PrintToString(std::string(c.bytes));
}

// A terminal in cooked mode turns each line feed into CR LF.
std::string as_tty_shows(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Without the carriage return, the second row would start at the column where the first ended,
    // and the cell checks would miss it.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ScreenRows : public ::testing::Test {
 protected:
  std::vector<uint8_t> text = std::vector<uint8_t>(32768);
  // Points into the buffer above, which must therefore be declared first and keep its size; later
  // writes show through it.
  RowsSource source{text.data(), 0, true};
  void SetUp() override {
    for (size_t i = 0; i < text.size(); i += 2) {
      text[i] = ' ';
      text[i + 1] = 0x07;
    }
  }
  // Cells are character and attribute pairs, 80 to a row: column 8 of row 3 starts at byte 496.
  void write(int column, int row, const char* s, uint8_t attr) {
    for (; *s; ++s, ++column) {
      text[size_t(row * 80 + column) * 2] = uint8_t(*s);
      text[size_t(row * 80 + column) * 2 + 1] = attr;
    }
  }
};

TEST_F(ScreenRows, ShowTheirTextInTheirColours) {
  write(0, 3, "Invalid", 0x07);
  write(8, 3, "R", 0x1E);
  write(0, 4, "\xdb", 0xCF);  // bit 7: blink
  ASSERT_TRUE(row_has_text(source, 3));
  EXPECT_FALSE(row_has_text(source, 2));
  VirtualTerminal vt(5, 80);
  // The row range includes both ends, so screen rows 3 and 4 land on terminal rows 0 and 1.
  vt.feed(as_tty_shows(screen_rows_text(source, 3, 4, true)));
  auto i = vt.cell(0, 0);
  EXPECT_EQ(i.glyph, U'I');
  EXPECT_TRUE(i.fg_default && i.bg_default) << "light grey on black: the terminal's own colours";
  auto r = vt.cell(0, 8);
  EXPECT_EQ(r.glyph, U'R');
  EXPECT_TRUE(r.fg_indexed && r.bg_indexed);
  EXPECT_EQ(r.fg[0], 11) << "yellow: bright ANSI 3";
  EXPECT_EQ(r.bg[0], 4) << "blue: ANSI 4";
  auto block = vt.cell(1, 0);
  EXPECT_EQ(block.glyph, U'\u2588');
  EXPECT_EQ(block.bg[0], 1);
  EXPECT_TRUE(block.blink);
  EXPECT_TRUE(vt.cell(0, 9).bg_default) << "SGR 0 after the last coloured cell";
  // With blink off, bit 7 of 0xCF brightens the background instead, so red moves from index 1 to
  // 9.
  source.blink = false;
  VirtualTerminal bright(5, 80);
  bright.feed(as_tty_shows(screen_rows_text(source, 4, 4, true)));
  EXPECT_EQ(bright.cell(0, 0).bg[0], 9) << "with bright backgrounds: bright red";
  EXPECT_FALSE(bright.cell(0, 0).blink);
}

TEST_F(ScreenRows, PlainTextWithoutColourAndWithoutTrailingBlanks) {
  write(2, 0, "Hmmm...", 0x07);
  write(0, 1, "x", 0x1E);
  // Leading blanks stay, the 0x1E cell yields no escape sequence, and the empty row still gives
  // its line feed.
  EXPECT_EQ(screen_rows_text(source, 0, 2, false), "  Hmmm...\nx\n\n");
}

}  // namespace
}  // namespace pigmento::terminal
