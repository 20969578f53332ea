// Several terminals, one PC: whatever runs happen in which terminal, each
// terminal shows exactly the PC's state as its own last run left it (the
// palette registers' colours, its own theme where a register is at its
// BIOS value; the shell's pair as its default colours, its own where
// light grey on black). Real `pigmento` runs in pseudo-terminals whose far
// ends keep an xterm's palette (colour_terminal.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "colour_terminal.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::ColourTerminal;

constexpr uint8_t kBiosPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// A DAC entry of the colour text mode: bits 0-2 blue, green, red at 2/3,
// bits 3-5 at 1/3 of full strength, 6 bits widened to 8.
Rgb dac_colour(int n) {
  const auto channel = [n](int primary, int secondary) {
    const int v = ((n >> primary) & 1) * 42 + ((n >> secondary) & 1) * 21;
    return uint8_t((v << 2) | (v >> 4));
  };
  return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

// Adapter colour (bit 0 blue) to ANSI colour (bit 0 red).
int ansi(int c) {
  constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (c & 8) | order[c & 7];
}

// A theme of its own for each terminal, so a colour that came from another
// terminal's theme shows.
ColourTerminal::Colours theme(int terminal) {
  ColourTerminal::Colours t;
  for (int i = 0; i < 16; ++i) t.palette[i] = Rgb{uint8_t(16 * i + terminal), uint8_t(100 + terminal), uint8_t(200 - i)};
  t.foreground = Rgb{uint8_t(230 + terminal), 231, 232};
  t.background = Rgb{uint8_t(10 + terminal), 11, 12};
  return t;
}

// What a terminal with `own` colours must show for the PC `machine`.
ColourTerminal::Colours expected(const ColourTerminal::Colours& own, const nlohmann::json& machine) {
  ColourTerminal::Colours c = own;
  for (int reg = 0; reg < 16; ++reg) {
    const int value = machine["palette"][reg].get<int>();
    c.palette[ansi(reg)] = value == kBiosPalette[reg] ? own.palette[ansi(reg)] : dac_colour(value);
  }
  const int attribute = machine["attribute"].get<int>();
  if (attribute != 0x07) {
    c.foreground = c.palette[ansi(attribute & 15)];
    c.background = c.palette[ansi((attribute >> 4) & 7)];
  }
  return c;
}

std::string describe(const ColourTerminal::Colours& c) {
  const auto one = [](Rgb v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", v.r, v.g, v.b);
    return std::string(text);
  };
  std::string s;
  for (const Rgb& v : c.palette) s += one(v) + " ";
  return s + "fg " + one(c.foreground) + " bg " + one(c.background);
}

struct Step {
  int terminal;
  std::vector<std::string> arguments;
};
struct Sequence {
  const char* what;
  std::vector<Step> steps;
};

const std::string kRedYellow = "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,36,63";  // register 14 (yellow) red
const std::string kPurpleBlue = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63";  // register 1 (blue) purple

const Sequence kSequences[] = {
    {"the reported one: a palette and pair in one, a reset in the other, then pair and reset in the first",
     {{0, {kRedYellow, "BO"}}, {1, {"TT"}}, {0, {"BO"}}, {0, {"TT"}}}},
    {"a palette and pair reach a third terminal by a run that changes neither",
     {{0, {kPurpleBlue}}, {1, {"BO"}}, {2, {"R5"}}, {0, {"TT"}}, {1, {"EO"}}, {2, {"R7"}}}},
    {"pairs and palettes interleaved, light grey on black back",
     {{0, {"BO"}}, {1, {kRedYellow}}, {0, {"R5"}}, {1, {"TT"}}, {0, {"AH"}}, {2, {kPurpleBlue, "EO"}}, {1, {"R1"}}}},
    {"--reapply brings the PC's state as another terminal left it",
     {{0, {kPurpleBlue, "BO"}}, {1, {"--reapply"}}, {0, {"TT"}}, {1, {"--reapply"}}, {2, {kRedYellow}},
      {1, {"--reapply"}}}},
};

TEST(TerminalsShareAPc, EachShowsThePcAsItsOwnLastRunLeftIt) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.what);
    char pattern[] = "/tmp/pigmento-terminals-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::vector<std::string> environment = {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color"};
    std::vector<std::unique_ptr<ColourTerminal>> terminals;
    for (int t = 0; t < 3; ++t) {
      terminals.push_back(std::make_unique<ColourTerminal>(theme(t)));
      ASSERT_TRUE(terminals.back()->ok());
    }
    std::vector<ColourTerminal::Colours> want;
    for (const auto& t : terminals) want.push_back(t->theme());
    for (size_t s = 0; s < sequence.steps.size(); ++s) {
      const Step& step = sequence.steps[s];
      SCOPED_TRACE("after step " + std::to_string(s + 1) + " in terminal " + std::to_string(step.terminal + 1));
      std::vector<std::string> argv = {PIGMENTO_BINARY};
      argv.insert(argv.end(), step.arguments.begin(), step.arguments.end());
      ColourTerminal& terminal = *terminals[size_t(step.terminal)];
      ASSERT_EQ(terminal.run(argv, environment), 0) << terminal.output();
      std::ifstream in(dir + "/state/pigmento/machine.json");
      const nlohmann::json machine = nlohmann::json::parse(in);
      want[size_t(step.terminal)] = expected(terminal.theme(), machine);
      for (size_t t = 0; t < terminals.size(); ++t)
        EXPECT_EQ(describe(terminals[t]->shown()), describe(want[t])) << "terminal " << t + 1;
    }
    fs::remove_all(dir);
  }
}

// --vga-colours: what the chart shows is what the shell gets, in that
// terminal only, until TT gives it its theme back.
TEST(TerminalsShareAPc, TheVgasOwnColoursAreKeptForTheTerminalThatAskedForThem) {
  char pattern[] = "/tmp/pigmento-terminals-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::vector<std::string> environment = {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color"};
  ColourTerminal vga(theme(0)), other(theme(1));
  ASSERT_TRUE(vga.ok() && other.ok());
  ColourTerminal::Colours vga_bo;
  for (int reg = 0; reg < 16; ++reg) vga_bo.palette[ansi(reg)] = dac_colour(kBiosPalette[reg]);
  vga_bo.foreground = Rgb{0xff, 0xff, 0x55};  // the VGA's yellow ...
  vga_bo.background = Rgb{0x00, 0x00, 0xaa};  // ... on its blue
  const auto run = [&](ColourTerminal& t, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), PIGMENTO_BINARY);
    return t.run(arguments, environment);
  };

  ASSERT_EQ(run(vga, {"--vga-colours", "BO"}), 0) << vga.output();
  EXPECT_EQ(describe(vga.shown()), describe(vga_bo)) << "the VGA's BIOS colours, not the theme's";
  ASSERT_EQ(run(vga, {"R5"}), 0);
  EXPECT_EQ(describe(vga.shown()), describe(vga_bo)) << "kept for the terminal";
  ASSERT_EQ(run(other, {"R5"}), 0);
  ColourTerminal::Colours themed = other.theme();
  themed.foreground = themed.palette[11];
  themed.background = themed.palette[4];
  EXPECT_EQ(describe(other.shown()), describe(themed)) << "another terminal keeps its theme's colours";
  ASSERT_EQ(run(vga, {"TT"}), 0);
  EXPECT_EQ(describe(vga.shown()), describe(vga.theme())) << "TT: the theme back";
  ASSERT_EQ(run(vga, {"BO"}), 0);
  ColourTerminal::Colours theme_bo = vga.theme();
  theme_bo.foreground = theme_bo.palette[11];
  theme_bo.background = theme_bo.palette[4];
  EXPECT_EQ(describe(vga.shown()), describe(theme_bo)) << "and the theme's colours from then on";
  ASSERT_EQ(run(vga, {"--vga-colours", "--reapply"}), 0);
  EXPECT_EQ(describe(vga.shown()), describe(vga_bo)) << "--reapply takes it too";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pigmento::terminal
