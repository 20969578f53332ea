// The title page and the intro through the headless host: the slide of one
// scan line a frame from 400 to 0, the key that ends it, and a run stopped
// in the middle of it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/headless_runner.h"
#include "support/png_picture.h"

namespace {

using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;
using pigmento::test::run_headless;

constexpr double FrameMs = 1000.0 / 70.0;

const nlohmann::json& adapter(const HeadlessRun& run) { return run.report.at("adapter"); }
int start_address(const HeadlessRun& run) { return adapter(run).at("start_address").get<int>(); }
int preset_row_scan(const HeadlessRun& run) { return adapter(run).at("preset_row_scan").get<int>(); }

// The slide's line in a run stopped by --max-ms, which stops at the first
// vertical retrace past the limit: the step that ended at the retrace before
// set the preset row scan of its line S (8 lines a row), and the step after
// it has already put the start address of line S - 1 into the CRT
// controller and waits for this retrace.
int slide_line(const HeadlessRun& run) {
  const int row = start_address(run) / 80;
  for (int s = row * 8 + 1; s <= row * 8 + 8; ++s)
    if (s % 8 == preset_row_scan(run)) return s;
  return -1;
}

int frames(const HeadlessRun& run) { return run.report.at("frames").get<int>(); }

// A run stopped at the retrace that ends frame `frame` (frames count from 0
// at time 0, 70 a second).
HeadlessRun stopped_in_frame(int frame, bool screenshot = false);

using pigmento::test::Picture;
using pigmento::test::read_png;

HeadlessRun stopped_at(int ms, bool screenshot = false) {
  HeadlessRequest request;
  request.script = "wait 100000\n";
  request.host_options = {"--max-ms", std::to_string(ms)};
  request.screenshot = screenshot;
  return run_headless(request);
}

HeadlessRun stopped_in_frame(int frame, bool screenshot) {
  return stopped_at(int((frame + 0.5) * FrameMs), screenshot);
}

TEST(IntroScenario, SlidesOneScanLineAFrameFrom400To0In401Frames) {
  // Stopped all along the slide: line plus frames passed stays the same, so
  // the start moves one line a frame.
  int sum = -1;
  for (int frame : {5, 60, 150, 290, 399}) {
    HeadlessRun run = stopped_in_frame(frame);
    ASSERT_EQ(run.end(), "timeout") << run.err;
    EXPECT_EQ(run.exit_status, 3);
    ASSERT_EQ(frames(run), frame + 1) << "stopped at the retrace after the limit";
    EXPECT_TRUE(adapter(run).at("refresh").get<bool>()) << "the title page is visible";
    if (sum < 0) sum = slide_line(run) + frames(run);
    EXPECT_EQ(slide_line(run) + frames(run), sum) << "in frame " << frame;
  }
  // So line 0 is set in frame sum - 1 and line 400 first in frame sum - 402,
  // 401 frames before; the frame after shows 400 again (the step before the
  // loop sets it too), and before that the screen is dark.
  const int last = sum - 1;
  const int first = last - 401;
  ASSERT_GE(first, 1);
  HeadlessRun dark = stopped_in_frame(first - 1);
  EXPECT_FALSE(adapter(dark).at("refresh").get<bool>());
  HeadlessRun shown = stopped_in_frame(first);
  EXPECT_TRUE(adapter(shown).at("refresh").get<bool>());
  EXPECT_EQ(start_address(shown), 4000) << "the off-screen area's first row";
  EXPECT_EQ(preset_row_scan(shown), 0);
  EXPECT_EQ(slide_line(stopped_in_frame(first + 1)), 400) << "400 stands for two frames";
  EXPECT_EQ(slide_line(stopped_in_frame(first + 2)), 399);
  EXPECT_EQ(slide_line(stopped_in_frame(last - 1)), 1);
  auto at_top = [](const HeadlessRun& run) {
    EXPECT_EQ(start_address(run), 0) << "frames " << frames(run);
    EXPECT_EQ(preset_row_scan(run), 0) << "frames " << frames(run);
  };
  at_top(stopped_in_frame(last));
  at_top(stopped_at(8000));
}

TEST(IntroScenario, MidwayTheTitlePageWaitsInTheOffscreenArea) {
  HeadlessRun run = stopped_at(2000, true);
  ASSERT_EQ(run.end(), "timeout") << run.err;
  const int line = slide_line(run);
  EXPECT_GT(line, 0);
  EXPECT_LT(line, 400);
  // The box's top and bottom rows: 76 full blocks in yellow.
  for (int r : {3, 10}) EXPECT_EQ(run.offscreen_row(r).substr(2, 76), std::string(76, '\xDB')) << "row " << r;
  for (int r = 4; r <= 9; ++r) {
    EXPECT_EQ(run.offscreen_row(r)[2], '\xDB');
    EXPECT_EQ(run.offscreen_row(r)[77], '\xDB');
  }
  for (char ch : run.offscreen_row(30)) EXPECT_TRUE(ch == '\xB0' || ch == '\xB1' || ch == '\xB2');
  // The main screen is drawn in the visible page already.
  EXPECT_EQ(run.cp437_row(1).substr(64, 16),
            "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");

  // The monitor: the picture starts `line` scan lines into video memory, so
  // the box's top row (off-screen row 3: lines 416-423) stands at picture
  // line 416 - line, below the bottom of the main screen.
  const Picture picture = read_png(run.screenshot.string());
  ASSERT_EQ(picture.width, 640 + 2 * 16);
  ASSERT_EQ(picture.height, 400 + 2 * 16);
  const int top = 16 + 416 - line;
  ASSERT_GT(top, 16 + 8);
  ASSERT_LT(top + 8 * 8, 16 + 400);
  auto yellow = [](const std::array<uint8_t, 3>& px) { return px[0] > 200 && px[1] > 200 && px[2] < 120; };
  int yellow_above = 0;
  for (int x = 16 + 2 * 8; x < 16 + 78 * 8; ++x) {
    for (int y = top; y < top + 8; ++y) ASSERT_TRUE(yellow(picture.at(x, y))) << "box top at " << x << "," << y;
    yellow_above += yellow(picture.at(x, top - 8 * 2 - 1));
  }
  EXPECT_LT(yellow_above, 78 * 8 - 16) << "above the box lies the help panel, not the box";
  // The frame's sides in columns 3 and 78 down to its bottom row.
  for (int y = top; y < top + 8 * 8; ++y) {
    EXPECT_TRUE(yellow(picture.at(16 + 2 * 8 + 3, y))) << "left side, line " << y;
    EXPECT_TRUE(yellow(picture.at(16 + 77 * 8 + 3, y))) << "right side, line " << y;
  }
}

TEST(IntroScenario, AKeyEndsTheSlideAtOnceAndIsTheFirstCommand) {
  // Enter during the slide: the display start jumps to 0 and Enter accepts.
  HeadlessRequest during;
  during.script = "wait 1000\nkey Enter\n";
  HeadlessRun run = run_headless(during);
  ASSERT_EQ(run.end(), "exit") << run.err;
  EXPECT_EQ(run.report.at("exit_status"), 0);
  EXPECT_NE(run.stdout_bytes().find("\x1b[40;37m"), std::string::npos) << "start-up colours accepted";
  EXPECT_LT(run.report.at("time_ms").get<double>(), 1000 + 3 * FrameMs);

  // Typed ahead: the slide ends after its first step.
  HeadlessRequest ahead;
  ahead.script = "key Down\nwait 300\n";
  HeadlessRun early = run_headless(ahead);
  ASSERT_EQ(early.end(), "waiting") << early.err;
  EXPECT_EQ(start_address(early), 0);
  EXPECT_EQ(early.attribute(29, 4), 0x80 | 0x17) << "Down moved the mark to 7/1";
  HeadlessRequest ahead_only;
  ahead_only.script = "key Enter\n";
  HeadlessRun quick = run_headless(ahead_only);
  ASSERT_EQ(quick.end(), "exit") << quick.err;
  EXPECT_LE(quick.report.at("frames").get<int>(), 5) << "the title page shows for a frame or two";
}

}  // namespace
