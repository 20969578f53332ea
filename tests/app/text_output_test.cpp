// Output helpers: colour escapes, centring, zero padding, off-screen text,
// unscrambling and the notice box.
#include "app/display/text_output.h"

#include <set>

#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

// Fills all 50 rows with dots, so the tests can tell a cell that was never written from one
// written with a space. The mode is set first because the lower rows exist only in the 50-row
// mode.
class TextOutputTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    set_text_mode(259);
    paint_screen('.', 0x07, 50);
    move_cursor(1, 1);
  }
};

TEST_F(TextOutputTest, ColourEscapesSwitchColoursAndTakeNoCell) {
  // 28,11,6 "S" 28,14,6 "ave: ": light cyan S on brown, then yellow on brown.
  set_text_attribute(0x07);
  // An escape is byte 28, then foreground, then background; 11 on 6 gives 0x6B. The literal is
  // split before "ave" because 'a' is a hex digit and would be read as part of \x06.
  write_coloured(text("\x1C\x0B\x06S\x1C\x0E\x06" "ave: "));
  EXPECT_EQ(row_text(1, 1, 6), "Save: ");
  EXPECT_EQ(attr_at(1, 1), 0x6B);
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(attr_at(c, 1), 0x6E);
  EXPECT_EQ(char_at(7, 1), '.');
  EXPECT_EQ(text_attribute(), 0x6E) << "the last colours stay in force";
}

// Foreground 28 is 16 + 12, so it gives colour 12 plus the blink bit, and with background 1 that
// makes 0x9C. As a background, 28 keeps its low three bits, 4, hence 0x40. The strings carry
// explicit lengths because a zero byte would otherwise end them. In the last case the carriage
// return goes back to column 1 and B overwrites A.
TEST_F(TextOutputTest, ColourBytesAreNeverCharacters) {
  struct Case {
    std::string bytes;
    std::string shown;
    uint8_t attribute_after;
  } const cases[] = {
      {std::string("\x1C\x1C\x01" "A", 4), "A", 0x9C},         // foreground 28: 12 with blink
      {std::string("\x1C\x00\x1C", 3), "", 0x40},               // colour bytes 0 and 28
      {std::string("\x1C\x02\x03\x1C\x05\x0E", 6), "", 0x65},   // only escapes: nothing written
      {std::string("AB\x1C\x0F", 4), "AB", 0x07},               // an escape cut short ends the text
      {std::string("AB\x1C", 3), "AB", 0x07},
      {std::string("A\rB", 3), "B", 0x07},                      // control characters act
  };
  for (const Case& c : cases) {
    paint_screen('.', 0x07, 2);
    set_text_attribute(0x07);
    move_cursor(1, 1);
    write_coloured(text(c.bytes));
    // Reads one cell past the expected text; the dot there proves that no escape byte was printed.
    EXPECT_EQ(row_text(1, 1, int(c.shown.size()) + 1), c.shown + ".") << testing::PrintToString(c.bytes);
    EXPECT_EQ(text_attribute(), c.attribute_after) << testing::PrintToString(c.bytes);
    EXPECT_EQ(cursor().first, int(c.shown.size()) + 1) << testing::PrintToString(c.bytes);
  }
}

// The left margin is half the free columns, rounded down. In an 80-column window, length 11 leaves
// 69, so 34 go on the left and the text starts in column 35. In window 3 to 78, length 57 leaves
// 19, so it starts in window column 10, which is screen column 12.
TEST_F(TextOutputTest, WriteCentredPutsAnOddRemainderOnTheRight) {
  struct Case {
    uint8_t left, right;  // the window's columns
    size_t length;
    int first_column;     // on the screen
  } const cases[] = {
      {1, 80, 10, 36}, {1, 80, 11, 35}, {1, 80, 80, 1}, {1, 80, 0, 41},
      {3, 78, 57, 12},  // the save dialogue's header: window columns 10-66
      {3, 78, 76, 3},
  };
  for (const Case& c : cases) {
    paint_screen('.', 0x07, 50);
    set_window(c.left, 20, c.right, 30);
    // Relative to the window: row 4 of a window starting at row 20 is screen row 23. Column 5 must
    // have no effect on the centring.
    move_cursor(5, 4);
    write_centred(text(std::string(c.length, 'x')));
    const std::string row = row_text(23);
    const size_t first = row.find('x');
    if (c.length == 0) {
      // The dots survive, so the margin is skipped by moving the cursor and not filled with
      // spaces.
      EXPECT_EQ(row, std::string(80, '.'));
    } else {
      EXPECT_EQ(int(first) + 1, c.first_column) << "length " << c.length;
      EXPECT_EQ(row.find_last_of('x') - first + 1, c.length);
    }
    // A text as wide as the window has already wrapped the cursor to the
    // next row when the line is ended.
    const int next_row = c.length == size_t(c.right - c.left + 1) ? 25 : 24;
    EXPECT_EQ(cursor(), std::make_pair(int(c.left), next_row)) << "the line is ended";
  }
}

TEST(ZeroPad, PadsWithAtMostThreeZerosAndNeverCuts) {
  struct Case {
    uint8_t value, width;
    const char* text;
  } const cases[] = {
      {5, 2, "05"}, {63, 3, "063"}, {0, 2, "00"},   {123, 2, "123"}, {7, 6, "0007"},
      {0, 0, "0"},  {255, 3, "255"}, {200, 3, "200"}, {7, 3, "007"},   {9, 1, "9"},
      {10, 5, "00010"}, {0, 255, "0000"},
  };
  // The casts make the values print as numbers; a uint8_t would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(str(zero_pad(c.value, c.width)), c.text) << int(c.value) << " width " << int(c.width);
}

TEST_F(TextOutputTest, OffscreenTextRunsOnThroughMemoryAndTouchesNoConsoleState) {
  // A small window, an inner cursor and an unusual attribute, so that any use of or change to the
  // console state would show in the checks below.
  set_window(5, 5, 20, 20);
  move_cursor(3, 3);
  set_text_attribute(0x1F);
  const auto cursor_before = cursor();
  put_offscreen_text(80, 1, 14, 2, text("AB"));
  const uint8_t* memory = machine().text_memory();
  // The off-screen page starts right after the 50 visible rows of 160 bytes, at 8000. Column 80 of
  // its row 1 is 79 * 2 bytes further on, with the character first and its attribute after it.
  EXPECT_EQ(memory[8000 + 79 * 2], 'A');
  EXPECT_EQ(memory[8000 + 79 * 2 + 1], 0x2E);
  EXPECT_EQ(memory[8000 + 160], 'B') << "the next off-screen row's first cell";
  EXPECT_EQ(memory[8000 + 160 + 1], 0x2E);
  put_offscreen_text(1, 50, 15, 7, text("end"));
  EXPECT_EQ(memory[8000 + 49 * 160 + 4], 'd');
  EXPECT_EQ(memory[8000 + 49 * 160 + 5], 0x7F);
  EXPECT_EQ(cursor(), cursor_before);
  EXPECT_EQ(text_attribute(), 0x1F);
  EXPECT_EQ(row_text(50), std::string(80, '.')) << "nothing on the visible screen";
}

TEST(Unscramble, IsItsOwnInverseAndKeepsTheLength) {
  EXPECT_EQ(unscramble(Text()).length, 0);
  Text all;
  for (int b = 0; b < 255; ++b) all.append(uint8_t(b));
  const Text once = unscramble(all);
  // Asserted, not just expected, because the loop below reads 255 bytes.
  ASSERT_EQ(once.length, 255);
  for (int b = 0; b < 255; ++b) EXPECT_EQ(once.bytes[b], uint8_t(b ^ ScrambleKey));
  EXPECT_TRUE(unscramble(once) == all);
}

class NoticeTest : public TextOutputTest {
 protected:
  // show_notice unscrambles what it is given, so the test has to hand over scrambled lines; as the
  // operation is its own inverse, unscramble produces them. The caller must not pass more lines
  // than NoticeLines holds, and the largest call here passes 21.
  NoticeLines scrambled(const std::vector<std::string>& plain) {
    NoticeLines lines;
    for (size_t i = 0; i < plain.size(); ++i) {
      Text t = unscramble(text(plain[i]));
      // The length is passed along because a scrambled line may contain a zero byte: a character
      // equal to the key becomes 0.
      lines.lines[i].assign(t.bytes, t.length);
    }
    return lines;
  }
};

TEST_F(NoticeTest, BoxIsBandLinesBandSeventySixColumnsWide) {
  for (uint8_t last : {0, 12, 19}) {
    set_window(1, 1, 80, 50);
    paint_screen('.', 0x07, 50);
    move_cursor(1, 1);
    std::vector<std::string> plain;
    for (int i = 0; i <= last; ++i) plain.push_back(i % 3 == 1 ? "" : "line " + std::to_string(i));
    plain.push_back("not shown");
    show_notice(last, scrambled(plain));

    const std::string band = " \x03" + std::string(72, ' ') + "\x03 ";
    EXPECT_EQ(row_text(1, 1, 76), band);
    EXPECT_EQ(row_text(last + 3, 1, 76), band);
    const uint8_t band_attr = attr_at(1, 1);
    const uint8_t box_attr = attr_at(1, 2);
    // The colour differs from call to call, so it is read back from the box and the band is
    // checked against it. With b at most 5 the band's background is at most 6, so neither
    // attribute reaches the blink bit.
    const uint8_t b = box_attr >> 4;
    EXPECT_GE(b, 1);
    EXPECT_LE(b, 5);
    EXPECT_EQ(box_attr, 0x0E | (b << 4)) << "yellow on colour b";
    EXPECT_EQ(band_attr, 0x0B | ((b + 1) << 4)) << "light cyan on colour b + 1";
    for (int i = 0; i <= last; ++i) {
      const std::string& line = plain[i];
      EXPECT_EQ(row_text(i + 2, 1, 76), " " + line + std::string(75 - line.size(), ' ')) << "line " << i;
      for (int c = 1; c <= 76; ++c) ASSERT_EQ(attr_at(c, i + 2), box_attr) << "line " << i << " col " << c;
    }
    EXPECT_EQ(attr_at(76, last + 3), band_attr);
    EXPECT_EQ(text_attribute(), band_attr) << "left at the band's colours";
    for (int r = 1; r <= last + 3; ++r) EXPECT_EQ(row_text(r, 77, 80), "....") << "row " << r;
    EXPECT_EQ(row_text(last + 4), std::string(80, '.'));
    EXPECT_EQ(cursor(), std::make_pair(1, last + 4));
  }
}

TEST_F(NoticeTest, ColoursVaryFromCallToCall) {
  std::set<int> backgrounds;
  for (int i = 0; i < 40; ++i) {
    // Back to the top each time, since the box is drawn from the cursor's row and its colour is
    // read from row 2.
    move_cursor(1, 1);
    show_notice(0, scrambled({"x"}));
    backgrounds.insert(attr_at(1, 2) >> 4);
  }
  // All five must turn up within the 40 calls. If they are equally likely, one is missed about
  // once in 1500 runs; fewer calls would make a chance failure more frequent.
  EXPECT_EQ(backgrounds, (std::set<int>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace apptest
