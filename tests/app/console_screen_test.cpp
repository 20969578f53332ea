// The console layer's text screen: window, cursor, clearing, colours,
// writing with wrap and scroll, control characters, text modes.
#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

class ScreenTest : public ConsoleTest {
 protected:
  // The 80 x 50 screen, painted with dots in 1Fh.
  void fifty_rows_painted() {
    set_text_mode(259);
    paint_screen('.', 0x1F, 50);
  }
};

TEST_F(ScreenTest, ClearWindowBlanksExactlyTheWindowAndHomesTheCursor) {
  fifty_rows_painted();
  set_window(3, 33, 78, 48);
  set_text_attribute(0x2E);
  clear_window();
  for (int r = 1; r <= 50; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool inside = c >= 3 && c <= 78 && r >= 33 && r <= 48;
      ASSERT_EQ(char_at(c, r), inside ? ' ' : '.') << "cell " << c << "," << r;
      ASSERT_EQ(attr_at(c, r), inside ? 0x2E : 0x1F) << "cell " << c << "," << r;
    }
  EXPECT_EQ(cursor(), std::make_pair(3, 33));
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_EQ(cursor_row(), 1);
}

TEST_F(ScreenTest, SetWindowIgnoresRectanglesOffTheScreenOrInsideOut) {
  set_text_mode(259);
  set_window(2, 2, 79, 49);
  struct Case {
    uint8_t left, top, right, bottom;
  } const bad[] = {{0, 1, 80, 50}, {1, 0, 80, 50}, {10, 1, 9, 50}, {1, 10, 80, 9},
                   {1, 1, 81, 50}, {1, 1, 80, 51}};
  for (const Case& c : bad) {
    set_window(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(window_left(), 2);
    EXPECT_EQ(window_top(), 2);
    EXPECT_EQ(window_right(), 79);
    EXPECT_EQ(window_bottom(), 49);
  }
  set_window(1, 1, 80, 50);  // the whole 80 x 50 screen is a valid window
  EXPECT_EQ(window_bottom(), 50);
}

TEST_F(ScreenTest, MoveCursorIsRelativeToTheWindowAndIgnoresPositionsOutside) {
  set_text_mode(259);
  set_window(3, 33, 78, 48);  // 76 columns, 16 rows
  move_cursor(5, 2);
  EXPECT_EQ(cursor(), std::make_pair(7, 34));
  move_cursor(80, 1);  // beyond the window's 76 columns
  EXPECT_EQ(cursor(), std::make_pair(7, 34));
  move_cursor(1, 17);
  move_cursor(0, 1);
  EXPECT_EQ(cursor(), std::make_pair(7, 34));
  move_cursor(76, 16);
  EXPECT_EQ(cursor(), std::make_pair(78, 48));
  EXPECT_EQ(cursor_column(), 76);
  EXPECT_EQ(cursor_row(), 16);
}

TEST_F(ScreenTest, WritingWrapsAtTheWindowEdgeInTheCurrentAttribute) {
  fifty_rows_painted();
  set_window(11, 5, 20, 9);  // 10 columns
  set_text_attribute(0x4E);
  write_text(text("ABCDEFGHIJKL"));
  EXPECT_EQ(row_text(5, 10, 21), ".ABCDEFGHIJ.");
  EXPECT_EQ(row_text(6, 10, 13), ".KL.");
  EXPECT_EQ(attr_at(11, 5), 0x4E);
  EXPECT_EQ(attr_at(12, 6), 0x4E);
  EXPECT_EQ(attr_at(13, 6), 0x1F);
  EXPECT_EQ(cursor(), std::make_pair(13, 6));
}

TEST_F(ScreenTest, WritingBelowTheLastRowScrollsOnlyTheWindow) {
  fifty_rows_painted();
  set_window(11, 5, 20, 7);
  set_text_attribute(0x30);
  write_text(text("one"));
  write_line();
  write_text(text("two"));
  write_line();
  write_text(text("three"));
  write_line();  // below the last row: the window scrolls
  EXPECT_EQ(row_text(5, 11, 20), "two.......");
  EXPECT_EQ(row_text(6, 11, 20), "three.....");
  EXPECT_EQ(row_text(7, 11, 20), "          ");
  for (int c = 11; c <= 20; ++c) EXPECT_EQ(attr_at(c, 7), 0x30) << "new row in the current attribute";
  // Outside the window nothing moved.
  EXPECT_EQ(row_text(4, 1, 80), std::string(80, '.'));
  EXPECT_EQ(row_text(8, 1, 80), std::string(80, '.'));
  EXPECT_EQ(char_at(10, 5), '.');
  EXPECT_EQ(char_at(21, 7), '.');
  EXPECT_EQ(cursor(), std::make_pair(11, 7));
}

TEST_F(ScreenTest, TheWindowsLastCellScrollsAsSoonAsItIsWritten) {
  // The cursor cannot stand past the last cell, so writing it moves the
  // cursor to the start of a new last row: that is why the program puts the
  // screen's bottom-right corner into video memory directly.
  fifty_rows_painted();
  move_cursor(80, 50);
  write_char('Z');
  EXPECT_EQ(char_at(80, 49), 'Z');
  EXPECT_EQ(row_text(50), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(1, 50));
}

TEST_F(ScreenTest, ControlCharactersActOnTheCursor) {
  fifty_rows_painted();
  set_window(11, 5, 30, 9);
  write_text(text("abc\rX"));  // carriage return: the window's first column
  EXPECT_EQ(row_text(5, 11, 13), "Xbc");
  write_text(text("\nY"));  // line feed: one row down, same column
  EXPECT_EQ(char_at(12, 6), 'Y');
  write_text(text("\b\b\b\bQ"));  // backspace stops at the window's first column
  EXPECT_EQ(char_at(11, 6), 'Q');
  EXPECT_EQ(char_at(12, 6), 'Y');
  EXPECT_TRUE(machine().tones().empty());
  write_char(7);  // bell: the speaker, no cell
  EXPECT_EQ(machine().tones().size(), 1u);
  EXPECT_EQ(cursor(), std::make_pair(12, 6));
  EXPECT_EQ(char_at(12, 6), 'Y');
}

TEST_F(ScreenTest, WriteNumberPadsWithBlanksOnTheLeftAndNeverCuts) {
  struct Case {
    int32_t n;
    uint8_t width;
    const char* shown;
  } const cases[] = {{4, 0, "4"},       {4, 3, "  4"},     {-12, 5, "  -12"},
                     {12345, 2, "12345"}, {0, 1, "0"},      {-2147483647 - 1, 0, "-2147483648"}};
  for (const Case& c : cases) {
    move_cursor(1, 3);
    clear_window();
    write_number(c.n, c.width);
    EXPECT_EQ(row_text(1, 1, int(strlen(c.shown))), c.shown) << c.n << " width " << int(c.width);
    EXPECT_EQ(cursor().first, int(strlen(c.shown)) + 1);
  }
}

TEST_F(ScreenTest, TextColourSetsForegroundAndBlinkBackgroundKeepsTheRest) {
  struct Case {
    uint8_t before;
    bool background;  // set_text_background instead of set_text_colour
    uint8_t colour;
    uint8_t after;
  } const cases[] = {
      {0x17, false, 12, 0x1C},   // light red, background kept
      {0x17, false, 140, 0x9C},  // 140 = 128 + 12: blinking light red
      {0x9C, false, 15, 0x1F},   // 15 after a blinking colour clears the blink bit
      {0x07, false, 16, 0x80},   // any of bits 4-7 gives blink, colour mod 16
      {0x07, false, 28, 0x8C},   // 28: colour 12 with blink
      {0x9E, true, 4, 0xCE},     // background 4, foreground and blink kept
      {0x1E, true, 15, 0x7E},    // background taken mod 8
  };
  for (const Case& c : cases) {
    set_text_attribute(c.before);
    if (c.background)
      set_text_background(c.colour);
    else
      set_text_colour(c.colour);
    EXPECT_EQ(text_attribute(), c.after)
        << std::hex << "from " << int(c.before) << (c.background ? " background " : " colour ")
        << std::dec << int(c.colour);
  }
}

TEST_F(ScreenTest, TextModeSetsGeometryWindowAndStartupAttribute) {
  struct Case {
    uint16_t mode;
    uint8_t bios_mode;
    int rows;
    uint16_t last;
  } const cases[] = {{259, 3, 50, 259}, {3, 3, 25, 3}, {5, 3, 25, 3}, {19, 3, 25, 3},
                     {256 + 5, 3, 50, 259}};
  for (const Case& c : cases) {
    set_window(2, 2, 10, 10);
    set_text_attribute(0x5A);
    set_text_mode(c.mode);
    EXPECT_EQ(machine().adapter().mode, c.bios_mode) << "mode " << c.mode;
    EXPECT_EQ(machine().adapter().rows, c.rows) << "mode " << c.mode;
    EXPECT_EQ(last_mode(), c.last) << "mode " << c.mode;
    EXPECT_EQ(screen_rows(), c.rows);
    EXPECT_EQ(window_left(), 1);
    EXPECT_EQ(window_top(), 1);
    EXPECT_EQ(window_bottom(), c.rows);
    EXPECT_EQ(text_attribute(), startup_attribute());
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
  }
}

TEST_F(ScreenTest, AModeChangeClearsTheScreenInTheStartupAttribute) {
  emu::MachineConfig config;
  config.attribute = 0x1E;
  boot(config);
  ASSERT_EQ(startup_attribute(), 0x1E);
  set_text_mode(259);
  for (int r = 1; r <= 50; r += 7)
    for (int c = 1; c <= 80; c += 9) {
      ASSERT_EQ(char_at(c, r), ' ');
      ASSERT_EQ(attr_at(c, r), 0x1E);
    }
}

TEST_F(ScreenTest, StartingNotesTheAttributeUnderTheCursorWithoutBlink) {
  emu::MachineConfig config;
  config.cursor_column = 5;
  config.cursor_row = 3;
  config.cells.push_back({5, 3, 0x9E, 'x'});
  boot(config);
  EXPECT_EQ(startup_attribute(), 0x1E);
  EXPECT_EQ(text_attribute(), 0x1E);
  EXPECT_EQ(last_mode(), 3);
  EXPECT_EQ(cursor(), std::make_pair(5, 3)) << "start-up leaves the cursor where it was";
  EXPECT_EQ(window_right(), 80);
  EXPECT_EQ(window_bottom(), 25);
}

TEST_F(ScreenTest, StartingInFiftyRowsSetsTheRowsFlagOfTheLastMode) {
  emu::MachineConfig config;
  config.rows = 50;
  boot(config);
  EXPECT_EQ(last_mode(), 259);
  EXPECT_EQ(window_bottom(), 50);
}

TEST_F(ScreenTest, StartingInAGraphicsModeSwitchesToMode3) {
  emu::MachineConfig config;
  config.mode = 0x13;
  boot(config);
  EXPECT_EQ(machine().adapter().mode, 3);
  EXPECT_EQ(last_mode(), 3);
}

}  // namespace
}  // namespace apptest
