// The chart in a terminal with a theme of its own: each colour drawn as the
// shell gets it after Enter, the theme's where a register keeps its BIOS
// value, the VGA's with --vga-colours. A real `pigmento` in a
// pseudo-terminal whose far end answers colour questions (colour_terminal.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "colour_terminal.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::ColourTerminal;

constexpr Rgb kVgaBlue{0x00, 0x00, 0xaa}, kVgaGrey{0xaa, 0xaa, 0xaa};

// A theme no VGA colour is in.
ColourTerminal::Colours theme() {
  ColourTerminal::Colours t;
  for (int i = 0; i < 16; ++i) t.palette[i] = Rgb{uint8_t(7 * i + 1), uint8_t(90 + i), uint8_t(200 - 3 * i)};
  t.foreground = Rgb{0xee, 0xe8, 0xd5};
  t.background = Rgb{0x00, 0x2b, 0x36};
  return t;
}

// The chart's cell whose code (background letter, foreground letter) is
// `code`: where the code's letters are drawn, between the chart's lines
// (blanks around the selected one).
std::optional<ColourTerminal::ScreenCell> chart_cell(const ColourTerminal& t, const std::string& code) {
  for (int row = 0; row < 24; ++row)
    for (int column = 1; column + 1 < 80; ++column)
      if ((t.cell(row, column - 1).glyph == U'\u2502' || t.cell(row, column - 1).glyph == U' ') && t.cell(row, column).glyph == char32_t(code[0]) &&
          t.cell(row, column + 1).glyph == char32_t(code[1]))
        return t.cell(row, column);
  return std::nullopt;
}

TEST(ChartInATheme, TheChartsColoursAreTheOnesTheShellGetsAfterEnter) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    Rgb blue, grey;  // what the chart and the shell show for ANSI 4 and 7
  } kCases[] = {
      {"the theme's colours", {}, theme().palette[4], theme().palette[7]},
      {"--vga-colours: the VGA's", {"--vga-colours"}, kVgaBlue, kVgaGrey},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    char pattern[] = "/tmp/pigmento-theme-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ColourTerminal t(theme());
    ASSERT_TRUE(t.ok());
    // Light grey on black is where the chart starts (blanks around the
    // selected cell): one row down is light grey on blue, which Enter
    // accepts.
    std::optional<ColourTerminal::ScreenCell> chart_blue;
    bool down = false, entered = false;
    const auto typist = [&](const ColourTerminal& screen) -> std::string {
      const std::string text = screen.text();
      if (!down && text.find(" AH ") != std::string::npos) {
        down = true;
        return "\x1b[B";
      }
      if (down && !entered && text.find(" BH ") != std::string::npos) {
        entered = true;
        chart_blue = chart_cell(screen, "BH");
        return "\r";
      }
      return {};
    };
    std::vector<std::string> argv = {PIGMENTO_BINARY};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const int status = t.run(argv, {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color", "COLORTERM=truecolor"},
                             typist);
    EXPECT_EQ(status, 0) << t.text();
    ASSERT_TRUE(chart_blue) << "the chart's cell BH, light grey on blue:\n" << t.text();
    EXPECT_EQ(chart_blue->bg, c.blue);
    EXPECT_EQ(chart_blue->fg, c.grey);
    EXPECT_EQ(t.shown().background, c.blue) << "the shell's background is the chart's blue";
    EXPECT_EQ(t.shown().foreground, c.grey);
    fs::remove_all(dir);
  }
}

// A terminal whose terminfo entry gives it 8 colours (TERM=xterm) is drawn
// in its 16 ANSI colours, whose palette holds the chart's colours while it
// is open and its own again after it.
TEST(ChartInATheme, SixteenColoursInAPaletteOfTheChartsOwnWhileItIsOpen) {
  char pattern[] = "/tmp/pigmento-theme-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  ColourTerminal t(theme());
  ASSERT_TRUE(t.ok());
  const Rgb kWhite{0xff, 0xff, 0xff};
  bool typed = false, seen = false, left = false;
  const auto typist = [&](const ColourTerminal& screen) -> std::string {
    if (!typed && screen.text().find(" AH ") != std::string::npos) {
      typed = true;
      return "q";  // register 0 one value down: 63, white
    }
    if (typed && !left && screen.shown().palette[0] == kWhite) {
      seen = true;
      left = true;
      return "\x1b";  // Esc: the chart's changes go
    }
    return {};
  };
  EXPECT_EQ(t.run({PIGMENTO_BINARY}, {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm"}, typist), 0) << t.text();
  EXPECT_TRUE(seen) << "the terminal's colour 0 was the chart's white while it was open";
  EXPECT_EQ(t.shown().palette[0], theme().palette[0]) << "its own again after Esc";
  EXPECT_EQ(t.shown().palette[4], theme().palette[4]);
  EXPECT_EQ(t.output().find("\x1b[38;"), std::string::npos) << "ANSI colours only, no 256 or RGB forms";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pigmento::terminal
