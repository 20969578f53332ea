// The side panel while the selection loop waits, through the headless host:
// the clock, the ticker's speed and text, the bands and the title march.
#include <gtest/gtest.h>

#include <string>

#include "support/headless_runner.h"

namespace {

using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;
using pigmento::test::run_headless;

// The message the ticker shows after its 14 blanks, as the program keeps it.
const std::string Message =
    "Pick a colour pair with the arrows or the mouse ... "
    "PgUp and PgDn step the border, Alt-B switches blink ... "
    "Enter keeps the colours and Esc puts them back ... ";

// The intro slides away on its own (under 6 s) and the selection loop's
// waits run on until `ms`: one script wait covers both.
HeadlessRun run_until(int ms, const std::string& time = "12:00:00.00") {
  HeadlessRequest request;
  request.script = "wait " + std::to_string(ms) + "\n";
  request.machine = nlohmann::json{{"time", time}};
  return run_headless(request);
}

std::string ticker_row(const HeadlessRun& run) { return run.cp437_row(12).substr(65, 14); }

// Where the 14 cells of the ticker row stand in the endless ticker text
// (14 blanks, then the message over and over); -1 when they are not a window
// of it.
int ticker_position(const std::string& cells) {
  const std::string endless = std::string(14, ' ') + Message + Message + Message;
  const size_t at = endless.find(cells);
  return at == std::string::npos ? -1 : int(at);
}

TEST(PanelScenario, ClockShowsTheTimeOfDayOnTheTwelveHourDial) {
  struct Case {
    const char* start;
    int wait_ms;
    const char* shown;
  } const cases[] = {
      {"13:05:01.00", 8000, "01:05:09"},
      {"00:29:52.00", 8000, "00:30:00"},
      {"11:59:52.00", 8000, "12:00:00"},
  };
  for (const Case& c : cases) {
    // Stop half a second into the second it names.
    HeadlessRun run = run_until(c.wait_ms + 500, c.start);
    ASSERT_EQ(run.end(), "waiting") << run.err;
    EXPECT_EQ(run.cp437_row(14).substr(68, 8), c.shown) << "started at " << c.start;
    for (int col = 69; col <= 76; ++col) EXPECT_EQ(run.attribute(col, 14), 0x4C);
    EXPECT_EQ(run.cp437_row(14).substr(64, 4), "\xBA-=<");
    EXPECT_EQ(run.cp437_row(14).substr(76, 4), ">=-\xBA");
  }
}

TEST(PanelScenario, TickerScrollsTheMessageAtFifteenCellsASecond) {
  HeadlessRun early = run_until(7000);
  HeadlessRun later = run_until(7000 + 66 * 20);
  ASSERT_EQ(early.end(), "waiting") << early.err;
  const int a = ticker_position(ticker_row(early));
  const int b = ticker_position(ticker_row(later));
  ASSERT_GE(a, 0) << "[" << ticker_row(early) << "]";
  ASSERT_GE(b, 0) << "[" << ticker_row(later) << "]";
  EXPECT_EQ(b - a, 20) << "one cell a pass of 66 ms";
  for (int col = 66; col <= 79; ++col) {
    EXPECT_GE(later.attribute(col, 12), 0x39);
    EXPECT_LE(later.attribute(col, 12), 0x3F);
  }
  // Long after: the message runs on without its leading blanks.
  HeadlessRun much_later = run_until(60000);
  EXPECT_GE(ticker_position(ticker_row(much_later)), 14);
}

TEST(PanelScenario, BandsRollAndTheTitleMarchesWithoutTouchingCharacters) {
  HeadlessRun a = run_until(7000);
  HeadlessRun b = run_until(7033 + 500);
  ASSERT_EQ(a.end(), "waiting") << a.err;
  for (const HeadlessRun* run : {&a, &b}) {
    for (int r : {2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21, 22, 23}) {
      for (int c = 67; c <= 79; ++c) ASSERT_EQ(run->attribute(c, r), run->attribute(66, r)) << "row " << r;
      EXPECT_LT(run->attribute(66, r) >> 4, 7) << "row " << r;
    }
    for (int r = 2; r <= 6; ++r) EXPECT_EQ(run->attribute(66, r) & 0x0F, 15) << "logo band in white";
    for (int c = 68; c <= 77; ++c) {
      EXPECT_EQ(run->attribute(c, 8) >> 4, 2) << "title colours on green";
      EXPECT_LT(run->attribute(c, 8) & 0x0F, 15);
    }
  }
  for (int r = 1; r <= 24; ++r) {
    if (r == 12 || r == 14) continue;  // the ticker and the clock change characters
    EXPECT_EQ(a.cp437_row(r), b.cp437_row(r)) << "row " << r;
  }
  int differing = 0;
  for (int r = 16; r <= 23; ++r) differing += a.attribute(66, r) != b.attribute(66, r);
  EXPECT_GT(differing, 0) << "the bands moved";
}

}  // namespace
