// The terminal and the headless screenshot draw the one monitor model: after
// a run with the mouse over the chart, every cell of the PNG shows the
// colours of the terminal's frame in that cell, the pointer's cell too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "front/pc/monitor.h"
#include "host/headless/session.h"
#include "host/terminal/screen.h"
#include "support/png_picture.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;

constexpr int kBorder = 16;  // the screenshot's overscan, in pixels

uint32_t packed(const Rgb& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
uint32_t packed(const std::array<uint8_t, 3>& c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

TEST(MonitorAgreement, ThePngShowsWhatTheTerminalDrawsPointerIncluded) {
  // The intro slides away on its own; then the pointer rests on the chart.
  headless::RunInput input;
  input.events = headless::parse_script("wait 6000\nkey Home\nwait 200\nmove 21 10\nwait 300\n", "test");
  const headless::RunResult result = headless::run_session(input);
  ASSERT_EQ(result.outcome.end, front::RunOutcome::End::kWaiting);
  ASSERT_TRUE(result.screen.pointer.has_value()) << "the chart shows the mouse pointer";

  const emu::Machine::AdapterView& a = result.screen.adapter;
  const front::MonitorSource source =
      front::monitor_source(a, a.palette, result.screen.dac.data(), result.screen.text.data(), result.screen.pointer);
  // The screenshot shows blink in its visible phase.
  const Frame frame = build_frame(source, front::kScreenColumns, source.rows, true);
  front::MonitorSource without = source;
  without.pointer_column = without.pointer_row = -1;
  const Frame plain = build_frame(without, front::kScreenColumns, source.rows, true);

  const std::string path = (fs::temp_directory_path() / ("agreement-" + std::to_string(getpid()) + ".png")).string();
  headless::write_screenshot(result.screen, path);
  const pigmento::test::Picture picture = pigmento::test::read_png(path);
  fs::remove(path);
  ASSERT_EQ(picture.height, source.rows * source.char_height + 2 * kBorder);

  int wrong = 0;
  for (int row = 0; row < source.rows; ++row) {
    for (int column = 0; column < front::kScreenColumns; ++column) {
      const Cell& cell = frame.at(row, column);
      std::set<uint32_t> shown;
      for (int y = 0; y < source.char_height; ++y)
        for (int x = 0; x < 8; ++x)
          shown.insert(packed(picture.at(kBorder + column * 8 + x, kBorder + row * source.char_height + y)));
      std::set<uint32_t> drawn{packed(cell.bg)};
      if (cell.glyph != U' ' && cell.glyph != U'\u00A0') drawn.insert(packed(cell.fg));
      // A full block shows only its foreground.
      if (shown.size() == 1 && drawn.count(*shown.begin()) == 1) continue;
      if (shown != drawn && ++wrong <= 3)
        ADD_FAILURE() << "cell row " << row + 1 << " column " << column + 1 << " (U+" << std::hex
                      << uint32_t(cell.glyph) << ") differs between the terminal and the PNG";
    }
  }
  EXPECT_EQ(wrong, 0);

  // The pointer is at column 21, row 10: the cell the checks above found
  // alike looks different without it.
  EXPECT_EQ(result.screen.pointer->x, 20 * 8);
  EXPECT_EQ(result.screen.pointer->y, 9 * 8);
  EXPECT_NE(frame.at(9, 20), plain.at(9, 20)) << "the pointer changes its cell";
}

}  // namespace
}  // namespace pigmento::terminal
