// Colour depth from the system's compiled terminfo entries, which carry
// both number formats and the extended true-colour flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/terminal/terminfo.h"

namespace pigmento::terminal {
namespace {

// Tries the two system folders in order and returns the first file that opens, looking under a
// subfolder named by the entry's first letter, so "xterm" is read from x/xterm. An empty string
// means neither folder has it.
std::string read_entry(const std::string& name) {
  for (const char* folder : {"/usr/share/terminfo", "/lib/terminfo"}) {
    std::ifstream in(std::string(folder) + "/" + name.substr(0, 1) + "/" + name, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
  }
  return {};
}

TEST(Terminfo, ColoursAndTrueColourFlagsOfRealEntries) {
  const struct {
    const char* name;
    int colours;
    bool true_colour;
  } kCases[] = {
      {"linux", 8, false},          // the kernel's console: 16 with bright forms
      {"xterm", 8, false},
      {"xterm-256color", 256, false},
      {"tmux-256color", 256, false},
      {"vt100", -1, false},         // no colours at all
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string entry = read_entry(c.name);
    if (entry.empty()) {
      // A recorded failure and a continue, not an ASSERT, so one missing entry doesn't keep the
      // others from being checked.
      ADD_FAILURE() << c.name << " has no terminfo entry here (Debian: ncurses-base)";
      continue;
    }
    const std::optional<TerminfoColours> read = parse_terminfo(entry);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->colours, c.colours);
    EXPECT_EQ(read->true_colour, c.true_colour);
  }
}

TEST(Terminfo, AnEntryWithTheTcFlagAndBrokenEntries) {
  // An entry compiled here with tic, as a user's ~/.terminfo holds one.
  char pattern[] = "/tmp/pigmento-terminfo-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  // 0x1000000 is 16777216, too big for a 16-bit number, so "direct" makes tic write the 32-bit
  // format; "mine" keeps the 256 colours it inherits.
  std::ofstream(dir + "/mine.src") << "mine|a terminal with true colour,\n\tuse=xterm-256color, Tc,\n"
                                     "direct|one of 2^24 colours in 32-bit numbers,\n\tuse=xterm, colors#0x1000000,\n";
  // Without -x tic would drop Tc, which is not a standard capability.
  const std::string tic = "tic -x -o " + dir + " " + dir + "/mine.src 2>/dev/null";
  if (std::system(tic.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "tic is not installed (Debian: ncurses-bin)";
  }
  setenv("TERMINFO", dir.c_str(), 1);
  const std::optional<TerminfoColours> mine = terminfo_colours("mine");
  const std::optional<TerminfoColours> direct = terminfo_colours("direct");
  // Unset before the first ASSERT, which could leave the test early with the variable still set.
  unsetenv("TERMINFO");
  ASSERT_TRUE(mine && direct);
  // No Tc in this entry: its colour count alone makes it true colour.
  EXPECT_EQ(*direct, (TerminfoColours{1 << 24, true}));
  EXPECT_EQ(mine->colours, 256);
  EXPECT_TRUE(mine->true_colour);
  EXPECT_EQ(terminfo_colours("../mine"), std::nullopt) << "a name is not a path";
  const std::string entry = read_entry("xterm-256color");
  // Nothing at all, part of the 12-byte header, the header with no sections after it, and half the
  // entry.
  for (size_t cut : {size_t(0), size_t(5), size_t(12), entry.size() / 2})
    EXPECT_EQ(parse_terminfo(std::string_view(entry).substr(0, cut)), std::nullopt) << "cut at " << cut;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pigmento::terminal
