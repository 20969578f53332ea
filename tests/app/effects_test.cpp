// The side-panel animations, the clock, the ticker text, the title page and
// the intro on the emulated PC, checked in text video memory.
#include <set>

#include "app/display/adapter.h"
#include "app/display/text_output.h"
#include "app/effects/effects.h"
#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

// Puts the screen in 80 x 50 text mode, so that a test can take page() before and after an effect
// and pass expect_only the cells that may differ. Columns and rows count from 1. A cell is two
// bytes, character then attribute, and a snapshot holds two screens of 8000 bytes, the visible one
// first.
class EffectsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    set_text_mode(259);
  }
  // Gives every cell of the visible page its own character and attribute,
  // so that a move and a cell left alone can both be told.
  void paint_distinct() {
    for (int r = 1; r <= 50; ++r)
      for (int c = 1; c <= 80; ++c) {
        // Row 16, column 66 gives (15 * 80 + 65) * 2 = 2530, and row 2, column 66 gives 290: the
        // byte offsets the tests below pass to the attribute effects.
        const uint16_t off = uint16_t(((r - 1) * 80 + c - 1) * 2);
        // One column to the right adds 1 to the character and 3 to the attribute, one row down
        // adds 7 and 13, apart from wrap-around, so a shift by one cell shows in both bytes.
        // Characters stay within 33 to 122, so a painted cell is not blank.
        machine().poke(0xB800, off, uint8_t('!' + (r * 7 + c) % 90));
        machine().poke(0xB800, uint16_t(off + 1), uint8_t(r * 13 + c * 3));
      }
  }
  std::vector<uint8_t> page() const {
    const uint8_t* m = machine_ref().text_memory();
    return std::vector<uint8_t>(m, m + 16000);
  }
  // Lets the const readers reach machine() through a non-const object; the reference handed back
  // is const again, so they can look at memory but not poke it.
  const emu::Machine& machine_ref() const { return const_cast<EffectsTest*>(this)->machine(); }
  uint8_t attr_of(const std::vector<uint8_t>& p, int c, int r) const { return p[((r - 1) * 80 + c - 1) * 2 + 1]; }
  uint8_t char_of(const std::vector<uint8_t>& p, int c, int r) const { return p[((r - 1) * 80 + c - 1) * 2]; }
  // The second screen starts at 80 * 50 * 2 = 8000. Unlike attr_of and char_of, which work on a
  // snapshot, this pair reads live memory.
  uint8_t off_char(int c, int r) const { return machine_ref().text_memory()[8000 + ((r - 1) * 80 + c - 1) * 2]; }
  uint8_t off_attr(int c, int r) const { return machine_ref().text_memory()[8001 + ((r - 1) * 80 + c - 1) * 2]; }

  // Every byte of `after` equals `before` except where `changed` says.
  template <typename F>
  void expect_only(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, F changed) {
    // Rows 51 to 100 are the off-screen page, so a stray write there fails the check as well.
    for (int r = 1; r <= 100; ++r)
      for (int c = 1; c <= 80; ++c)
        for (int b = 0; b < 2; ++b) {
          const size_t i = ((r - 1) * 80 + c - 1) * 2 + b;
          if (!changed(c, r, b == 1)) {
            // A failed ASSERT leaves this helper at the first wrong byte, but the calling test
            // goes on with its own checks.
            ASSERT_EQ(after[i], before[i]) << "column " << c << ", row " << r << (b ? " attribute" : " character");
          }
        }
  }
};

TEST_F(EffectsTest, PaintAttributeRunSetsFourteenAttributesAndKeepsCharacters) {
  paint_distinct();
  const auto before = page();
  paint_attribute_run(2530, 0x5E);  // row 16, column 66
  const auto after = page();
  // The run is columns 66 to 79; column 80 has to keep its old attribute.
  expect_only(before, after, [](int c, int r, bool attr) { return attr && r == 16 && c >= 66 && c <= 79; });
  for (int c = 66; c <= 79; ++c) EXPECT_EQ(attr_of(after, c, 16), 0x5E);
}

TEST_F(EffectsTest, BandRollMovesEachRowsColourUpAndDrawsAFreshBottom) {
  struct Band {
    uint16_t offset;
    int top, rows;
    // The last band has one row: top and bottom are both 16, so nothing moves up and the roll just
    // draws the fresh row.
    uint8_t foreground;
  } const bands[] = {{290, 2, 5, 15}, {2530, 16, 8, 9}, {2530, 16, 1, 4}};
  for (const Band& band : bands) {
    paint_distinct();
    const auto before = page();
    roll_band_colours(band.offset, uint8_t(band.rows), band.foreground);
    const auto after = page();
    const int bottom = band.top + band.rows - 1;
    expect_only(before, after,
                [&](int c, int r, bool attr) { return attr && r >= band.top && r <= bottom && c >= 66 && c <= 79; });
    for (int r = band.top; r <= bottom; ++r)
      for (int c = 66; c <= 79; ++c) {
        if (r < bottom) {
          // The expected colour comes from column 66 for the whole row. The painted attributes
          // differ from column to column, so a roll that copied cell by cell would fail here.
          ASSERT_EQ(attr_of(after, c, r), attr_of(before, 66, r + 1))
              << "row " << r << " takes the colour of the first cell below it";
        } else {
          ASSERT_EQ(attr_of(after, c, r), attr_of(after, 66, r)) << "one fresh colour across the bottom row";
          ASSERT_EQ(attr_of(after, c, r) & 0x0F, band.foreground);
          ASSERT_LT(attr_of(after, c, r) >> 4, 7) << "background 0-6";
        }
      }
  }
}

TEST_F(EffectsTest, RepeatedRollsCarryEveryFreshColourUpTheBand) {
  std::vector<uint8_t> fresh;
  for (int k = 0; k < 12; ++k) {
    roll_band_colours(290, 5, 15);
    // Offset 290 with 5 rows is the band of rows 2 to 6, so row 6 holds the colour drawn by the
    // latest roll. After twelve rolls fresh[11] stands in row 6 and fresh[7] in row 2.
    fresh.push_back(attr_at(66, 6));
  }
  // After k more rolls the colour drawn at the bottom stands k rows higher.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(attr_at(70, 6 - k), fresh[11 - k]) << "row " << 6 - k;
  std::set<uint8_t> backgrounds;
  for (uint8_t a : fresh) backgrounds.insert(uint8_t(a >> 4));
  EXPECT_GT(backgrounds.size(), 1u) << "the bottom row's background is drawn at random";
}

TEST_F(EffectsTest, TitleMarchShiftsColoursRightAndKeepsCharacters) {
  paint_distinct();
  const auto before = page();
  march_title_colours();
  const auto after = page();
  expect_only(before, after, [](int c, int r, bool attr) { return attr && r == 8 && c >= 68 && c <= 77; });
  for (int c = 69; c <= 77; ++c) EXPECT_EQ(attr_of(after, c, 8), attr_of(before, c - 1, 8)) << "column " << c;
  EXPECT_EQ(attr_of(after, 68, 8) >> 4, 2) << "a fresh colour on green";
  EXPECT_LT(attr_of(after, 68, 8) & 0x0F, 15);

  // With the march above this makes ten, one for each column from 68 to 77: the first fresh colour
  // has just reached column 77 and the last painted one has been pushed out.
  for (int k = 0; k < 9; ++k) march_title_colours();
  for (int c = 68; c <= 77; ++c) {
    EXPECT_EQ(attr_at(c, 8) >> 4, 2) << "after ten marches every colour was drawn by the march";
    EXPECT_LT(attr_at(c, 8) & 0x0F, 15);
    EXPECT_EQ(char_at(c, 8), char_of(before, c, 8));
  }
}

TEST_F(EffectsTest, TickerMovesTheRowLeftAndBringsCharactersInAtColumn79) {
  paint_distinct();
  const auto before = page();
  PanelAnimation a;
  a.ticker = text("ABC");
  a.ticker_length = 3;
  // The character shown is the argument, not one read from the ticker text: 'Z' does not occur in
  // "ABC". The step itself just moves the index on, here from 1 to 2.
  ticker_step(a, 'Z');
  const auto after = page();
  expect_only(before, after, [](int c, int r, bool) { return r == 12 && c >= 66 && c <= 79; });
  for (int c = 66; c <= 78; ++c) {
    EXPECT_EQ(char_of(after, c, 12), char_of(before, c + 1, 12));
    EXPECT_EQ(attr_of(after, c, 12), attr_of(before, c + 1, 12));
  }
  EXPECT_EQ(char_at(79, 12), 'Z');
  EXPECT_GE(attr_at(79, 12), 0x39);
  EXPECT_LE(attr_at(79, 12), 0x3F);
  EXPECT_EQ(a.ticker_index, 2);
  // A character keeps its colour as it travels.
  const uint8_t colour = attr_at(79, 12);
  // Thirteen steps carry the 'Z' from column 79 to 79 - 13 = 66, the left end of the ticker.
  for (int k = 0; k < 13; ++k) ticker_step(a, ' ');
  EXPECT_EQ(char_at(66, 12), 'Z');
  EXPECT_EQ(attr_at(66, 12), colour);
}

TEST_F(EffectsTest, TickerTextIs14BlanksAndTheMessageAndWrapsToThe15th) {
  PanelAnimation a;
  start_panel_animation(a);
  ASSERT_EQ(a.ticker.length, 173);
  EXPECT_EQ(a.ticker_length, 173);
  EXPECT_EQ(a.ticker_index, 1);
  // 77 cannot equal a second of the clock (0 to 59), so the first reading counts as a change.
  EXPECT_EQ(a.last_second, 77);
  EXPECT_EQ(str(a.ticker.slice(1, 14)), std::string(14, ' '));
  EXPECT_NE(a.ticker.at(15), ' ') << "the message starts right after the blanks";
  for (int i = 15; i <= 173; ++i) ASSERT_TRUE(a.ticker.at(i) >= 32 && a.ticker.at(i) < 127) << "position " << i;

  std::string shown;
  // The first 173 steps show the whole text and set the index back to 15, the next 159 show the
  // message again, and two more leave the index at 17.
  for (int k = 0; k < 173 + 159 + 2; ++k) {
    // The character must be fetched before the step, because ticker_step moves the index on.
    const uint8_t ch = a.ticker.at(a.ticker_index);
    shown += char(ch);
    ticker_step(a, ch);
  }
  const std::string message = str(a.ticker.slice(15, 159));
  EXPECT_EQ(shown, std::string(14, ' ') + message + message + message.substr(0, 2))
      << "the 173rd character is followed by the 15th";
  EXPECT_EQ(a.ticker_index, 17);
}

TEST_F(EffectsTest, TickerIndexNeverRunsPastAShortText) {
  PanelAnimation a;
  a.ticker = text("abcdef");
  a.ticker_length = 6;
  a.ticker_index = 6;
  ticker_step(a, 'f');
  // The text is shorter than the 14 blanks, so position 15 does not exist and the index goes back
  // to 1 instead.
  EXPECT_EQ(a.ticker_index, 1);
  PanelAnimation full;
  full.ticker_length = 255;
  full.ticker_index = 255;
  ticker_step(full, 'x');
  EXPECT_EQ(full.ticker_index, 15) << "the 8-bit index does not wrap to 0";
}

class ClockTest : public EffectsTest {
 protected:
  void at_time(int h, int m, int s) {
    emu::MachineConfig config;
    // The extra 10 hundredths start the clock just inside the second; 13:05:09 becomes 4710910.
    // The half-second waits in the next test rely on this margin.
    config.time_hundredths = uint32_t(((h * 60 + m) * 60 + s) * 100 + 10);
    boot(config);
    set_text_mode(259);
  }
};

TEST_F(ClockTest, ShowsTheTwelveHourDialInLightRedOnRed) {
  struct Case {
    int h, m, s;
    // Hours above 12 lose 12, while 0 and 12 are shown as they are: half past midnight reads
    // 00:30:00, not 12:30:00.
    const char* shown;
  } const cases[] = {{13, 5, 9, "01:05:09"}, {0, 30, 0, "00:30:00"}, {12, 0, 0, "12:00:00"},
                     {23, 59, 58, "11:59:58"}, {11, 2, 3, "11:02:03"}};
  for (const Case& c : cases) {
    at_time(c.h, c.m, c.s);
    paint_distinct();
    const auto before = page();
    PanelAnimation a;
    // Two cases have second 0, so a new PanelAnimation must not start with 0 as its last second,
    // or nothing would be written for them.
    show_clock(a);
    EXPECT_EQ(row_text(14, 69, 76), c.shown) << c.h << ":" << c.m << ":" << c.s;
    for (int col = 69; col <= 76; ++col) EXPECT_EQ(attr_at(col, 14), 0x4C);
    expect_only(before, page(), [](int col, int r, bool) { return r == 14 && col >= 69 && col <= 76; });
    EXPECT_EQ(a.last_second, c.s);
    EXPECT_EQ(cursor(), std::make_pair(77, 14)) << "the cursor is left after the time";
    EXPECT_EQ(text_attribute(), 0x4C);
  }
}

TEST_F(ClockTest, WritesOnlyWhenTheSecondChanges) {
  at_time(9, 15, 30);
  PanelAnimation a;
  show_clock(a);
  EXPECT_EQ(row_text(14, 69, 76), "09:15:30");
  // Mark the field; a second call within the same second leaves it alone.
  for (int c = 69; c <= 76; ++c) machine().poke(0xB800, uint16_t((13 * 80 + c - 1) * 2), '#');
  // From 9:15:30.10 the first half second leads to 30.60, still the same second; the next one
  // leads to 31.10 and the field is written again.
  machine().advance_to(machine().now_us() + 500000);
  show_clock(a);
  EXPECT_EQ(row_text(14, 69, 76), "########");
  machine().advance_to(machine().now_us() + 500000);
  show_clock(a);
  EXPECT_EQ(row_text(14, 69, 76), "09:15:31");
}

TEST_F(EffectsTest, TitlePageFillsOnlyTheOffscreenAreaWithNoiseAndTheBox) {
  paint_distinct();
  // Colour and cursor are set to values of the test's own, so the checks below show that drawing
  // the page leaves both as they were.
  set_text_attribute(0x1E);
  move_cursor(7, 9);
  const auto before = page();
  draw_title_page();
  const auto after = page();
  for (size_t i = 0; i < 8000; ++i) ASSERT_EQ(after[i], before[i]) << "the visible page is not touched";
  EXPECT_EQ(cursor(), std::make_pair(7, 9));
  EXPECT_EQ(text_attribute(), 0x1E);

  // One cell of the frame stands for the whole box: its background is drawn at random, but all 76
  // x 8 cells must share it.
  const uint8_t box = off_attr(3, 3);
  EXPECT_EQ(box & 0x0F, 14) << "yellow";
  EXPECT_LT(box >> 4, 7);
  std::set<int> shades, foregrounds, backgrounds;
  for (int r = 1; r <= 50; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool in_box = r >= 3 && r <= 10 && c >= 3 && c <= 78;
      if (in_box) {
        ASSERT_EQ(off_attr(c, r), box) << "column " << c << ", row " << r;
        const bool frame = r == 3 || r == 10 || c == 3 || c == 78;
        if (frame) {
          ASSERT_EQ(off_char(c, r), 219);
        }
        continue;
      }
      ASSERT_GE(off_char(c, r), 176);
      ASSERT_LE(off_char(c, r), 178);
      ASSERT_LT(off_attr(c, r) & 0x0F, 15);
      ASSERT_LT(off_attr(c, r) >> 4, 7);
      shades.insert(off_char(c, r));
      foregrounds.insert(off_attr(c, r) & 0x0F);
      backgrounds.insert(off_attr(c, r) >> 4);
    }
  // Outside the box lie 4000 - 608 = 3392 noise cells, enough for each of the 3 shades, 15
  // foregrounds and 7 backgrounds to turn up.
  EXPECT_EQ(shades.size(), 3u);
  EXPECT_EQ(foregrounds.size(), 15u);
  EXPECT_EQ(backgrounds.size(), 7u);

  // The three lines, at their places, each framed by blanks of the box.
  auto off_text = [&](int from, int to, int r) {
    std::string s;
    for (int c = from; c <= to; ++c) s += char(off_char(c, r));
    return s;
  };
  // The box is 74 columns wide inside. Row 5 splits into 21 blanks, 33 columns of text and 20
  // blanks, row 8 into 24, 27 and 23: each line is centred, with the odd blank on the left.
  EXPECT_EQ(off_text(4, 24, 5), std::string(21, ' '));
  EXPECT_NE(off_char(25, 5), ' ');
  EXPECT_NE(off_char(57, 5), ' ');
  EXPECT_EQ(off_text(58, 77, 5), std::string(20, ' '));
  EXPECT_EQ(off_text(4, 77, 6), std::string(74, ' '));
  EXPECT_EQ(off_text(4, 4, 7) + off_text(77, 77, 7), "  ");
  EXPECT_NE(off_text(5, 76, 7), std::string(72, ' '));
  EXPECT_EQ(off_text(4, 27, 8), std::string(24, ' '));
  EXPECT_NE(off_char(28, 8), ' ');
  EXPECT_NE(off_char(54, 8), ' ');
  EXPECT_EQ(off_text(55, 77, 8), std::string(23, ' '));
  EXPECT_EQ(off_text(4, 77, 9), std::string(74, ' '));
  for (int r : {5, 7, 8})
    for (int c = 4; c <= 77; ++c) ASSERT_TRUE(off_char(c, r) >= 32 && off_char(c, r) < 127) << "readable text";
}

TEST_F(EffectsTest, TitlePageIsNewOnEveryRun) {
  seed_random_from_clock();
  draw_title_page();
  const auto first = page();
  draw_title_page();
  const auto second = page();
  int differ = 0;
  for (size_t i = 8000; i < 16000; ++i) differ += first[i] != second[i];
  // The random numbers are seeded once, so the second page differs because the sequence has moved
  // on. If the draws are even, about two thirds of the shades and nearly all noise attributes
  // change, some 5600 of the 8000 bytes.
  EXPECT_GT(differ, 4000);
}

// Records, at each check of the keyboard, the scan line the monitor starts
// at and the frames passed; can press a key at the n-th check.
class IntroWatch : public emu::MachineHost {
 public:
  struct Step {
    int scan_line;
    uint64_t frame;
  };
  std::vector<Step> steps;
  // The number of steps is at least 1 when it is compared, so -1 means that no key is pressed.
  int press_at = -1;
  void keyboard_empty(emu::Machine& m, bool) override {
    const auto a = m.adapter();
    // The start address counts character cells, 80 to a row, and the preset row scan adds the scan
    // lines within a row. With 8-line characters, address 3680 and row scan 3 give 46 * 8 + 3 =
    // 371.
    steps.push_back({a.start_address / 80 * a.char_height + a.preset_row_scan, m.frames()});
    // The step is stored before the comparison, so press_at counts from 1. The waiting key then
    // keeps the buffer from being empty.
    if (int(steps.size()) == press_at) m.push_key(0x1C0D);  // Enter
  }
};

TEST_F(EffectsTest, IntroSlidesFrom400To0OneScanLineAFrame) {
  IntroWatch watch;
  machine().set_host(&watch);
  set_screen_refresh(0);
  const uint64_t frames_before = machine().frames();
  intro_scroll();
  // The watch is a local object, so it is taken off the machine before it goes out of scope.
  machine().set_host(nullptr);
  const auto a = machine().adapter();
  EXPECT_TRUE(a.refresh);
  EXPECT_EQ(a.start_address, 0);
  EXPECT_EQ(a.preset_row_scan, 0);
  // Both ends, 400 and 0, are steps of their own, hence 401.
  ASSERT_EQ(watch.steps.size(), 401u) << "one key check a step";
  for (int k = 0; k <= 400; ++k) {
    ASSERT_EQ(watch.steps[k].scan_line, 400 - k) << "step " << k;
    if (k > 0) {
      ASSERT_EQ(watch.steps[k].frame, watch.steps[k - 1].frame + 1) << "step " << k;
    }
  }
  // 400 is shown twice: the step before the loop takes a frame of its own.
  const uint64_t first_frame = watch.steps.front().frame;
  EXPECT_GE(first_frame - frames_before, 2u);
  EXPECT_LE(first_frame - frames_before, 3u);
  EXPECT_EQ(watch.steps.back().frame - first_frame + 1, 401u) << "a full intro is 401 frames";
}

TEST_F(EffectsTest, AKeyEndsTheIntroAtOnceAndStaysWaiting) {
  IntroWatch watch;
  watch.press_at = 30;
  machine().set_host(&watch);
  intro_scroll();
  machine().set_host(nullptr);
  ASSERT_EQ(watch.steps.size(), 30u);
  EXPECT_EQ(watch.steps.back().scan_line, 371);
  EXPECT_EQ(machine().frames(), watch.steps.back().frame + 1) << "the jump to 0 takes one more frame";
  EXPECT_EQ(machine().adapter().start_address, 0);
  EXPECT_EQ(machine().adapter().preset_row_scan, 0);
  EXPECT_FALSE(machine().keyboard_buffer_empty()) << "the key is left for the selection loop";
  EXPECT_TRUE(key_pressed());
  // Reading gives the low byte of the pushed code 0x1C0D, which is 13.
  EXPECT_EQ(read_key(), 13);
}

TEST_F(EffectsTest, IntroRollsBothBandsEveryStep) {
  paint_distinct();
  IntroWatch watch;
  watch.press_at = 3;
  machine().set_host(&watch);
  intro_scroll();
  machine().set_host(nullptr);
  // Three steps: every row of both bands is one colour across, the logo
  // band's fresh colours white.
  for (int r : {2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21, 22, 23})
    for (int c = 67; c <= 79; ++c) ASSERT_EQ(attr_at(c, r), attr_at(66, r)) << "row " << r;
  // This needs all three rolls: after two, row 4 would still carry the painted colour of row 6, 6
  // * 13 + 66 * 3 = 276, stored as 0x14 with foreground 4.
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(attr_at(66, r) & 0x0F, 15);
  EXPECT_EQ(char_at(66, 2), '!' + (2 * 7 + 66) % 90) << "characters stay";
}

}  // namespace
}  // namespace apptest
