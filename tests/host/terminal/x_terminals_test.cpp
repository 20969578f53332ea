// `pigmento` in real X terminals (xterm, rxvt-unicode) on a private Xvfb
// display: each terminal runs a script that runs pigmento and asks the
// terminal what it shows (OSC 4;n;? for its palette, OSC 10/11;? for its
// default colours), so the answers prove what changed and what did not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

#include <thread>

#include "tmux_session.h"
#include "x_display.h"
#include "x_screenshot.h"
#include "test_files.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::shell_quote;
using testing::XDisplay;
using testing::read_file;

// The questions the scripts ask: colours 1 (red, where a theme colour goes),
// 4 (blue: palette register 1) and 11 (yellow), and the default colours.
constexpr const char* kQuestions = R"(\033]4;1;?\007\033]4;4;?\007\033]4;11;?\007\033]10;?\007\033]11;?\007)";

// What a terminal answered about `what` ("4;1", "10", ...): its rgb:... colour.
std::string answer(const std::string& answers, const std::string& what) {
  std::smatch m;
  std::regex one("\x1b\\]" + what + ";(rgb:[0-9a-f/]+)(\x07|\x1b)");
  return std::regex_search(answers, m, one) ? m[1].str() : "no answer";
}

constexpr const char* kXtermRed = "rgb:cdcd/0000/0000";
constexpr const char* kXtermBlue = "rgb:0000/0000/eeee";
constexpr const char* kXtermYellow = "rgb:ffff/ffff/0000";
constexpr const char* kTheme = "rgb:1212/3434/5656";    // what the scripts set colour 1 to first
constexpr const char* kPurple = "rgb:5555/0000/aaaa";   // DAC entry 33, in register 1
const std::string kPalette33 = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63";  // only register 1 off the BIOS's

class PigmentoInXTerminals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_command("command -v Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    char pattern[] = "/tmp/pigmento-x-XXXXXX";
    dir = mkdtemp(pattern);
    display = std::make_unique<XDisplay>();
    if (display->name().empty()) GTEST_SKIP() << "Xvfb did not start";
  }
  void TearDown() override {
    display.reset();
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs `lines` in a new window of `terminal` (its command line up to -e)
  // and waits for the window to close. `ask NAME` in a line asks the
  // questions and keeps the answers under NAME.
  void run_in(const std::string& terminal, const std::vector<std::string>& lines,
              const std::string& name = "script") const {
    const std::string file = dir + "/" + name + ".sh";
    std::ofstream script(file);
    script << "cd " << shell_quote(dir) << "; export XDG_STATE_HOME=" << shell_quote(dir + "/state")
           << "; P=" << shell_quote(PIGMENTO_BINARY) << "; ask() { bash "
           << shell_quote(std::string(PIGMENTO_TEST_DATA) + "/ask_colours.sh") << " \"$1\" '" << kQuestions
           << "'; }\n";
    for (const std::string& line : lines) script << line << " 2>> log || echo " << shell_quote("failed: " + line) << " >> log\n";
    script.close();
    run_command("DISPLAY=" + display->name() + " timeout 120 " + terminal + " -e bash " + shell_quote(file));
  }
  std::string answers(const std::string& name) const { return read_file(dir + "/" + name); }
  std::string log() const { return read_file(dir + "/log"); }

  std::string dir;
  std::unique_ptr<XDisplay> display;
};

TEST_F(PigmentoInXTerminals, XtermKeepsTheChosenColoursAsItsDefaultsAndItsThemeColours) {
  if (run_command("command -v xterm").empty()) GTEST_SKIP() << "xterm is not installed";
  run_in("xterm", {"ask before", R"(printf '\033]4;1;rgb:12/34/56\033\\')", "$P BO", "clear", "tput sgr0",
                   "echo after the reset", "ask after"});
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  const std::string before = answers("before"), after = answers("after");
  EXPECT_EQ(answer(before, "10"), "rgb:0000/0000/0000") << "xterm's own: black on white";
  EXPECT_EQ(answer(after, "10"), kXtermYellow) << "after clear and tput sgr0, still yellow ...";
  EXPECT_EQ(answer(after, "11"), kXtermBlue) << "... on blue";
  EXPECT_EQ(answer(after, "4;1"), kTheme) << "a run that changed no register sends no palette";
  EXPECT_EQ(answer(after, "4;4"), kXtermBlue);
}

TEST_F(PigmentoInXTerminals, ResetGivesXtermItsOwnColoursBackAndOnlyThoseThatChanged) {
  if (run_command("command -v xterm").empty()) GTEST_SKIP() << "xterm is not installed";
  run_in("xterm", {R"(printf '\033]4;1;rgb:12/34/56\033\\')", "$P BO P0,33", "ask set", "$P TT", "ask reset"});
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  const std::string set = answers("set"), reset = answers("reset");
  // P0,33 leaves registers 2-15 at 0: attribute colour 4 (ANSI 1) black.
  EXPECT_EQ(answer(set, "4;1"), "rgb:0000/0000/0000");
  EXPECT_EQ(answer(set, "4;4"), kPurple);
  EXPECT_EQ(answer(set, "10"), "rgb:0000/0000/0000") << "the pair's yellow is black now";
  EXPECT_EQ(answer(set, "11"), kPurple) << "the pair's blue is register 1's";
  EXPECT_EQ(answer(reset, "4;1"), kTheme) << "the colour the terminal showed before, not its resource";
  EXPECT_EQ(answer(reset, "4;4"), kXtermBlue);
  EXPECT_EQ(answer(reset, "4;11"), kXtermYellow);
  EXPECT_EQ(answer(reset, "10"), "rgb:0000/0000/0000") << "xterm's own default colours";
  EXPECT_EQ(answer(reset, "11"), "rgb:ffff/ffff/ffff");
}

TEST_F(PigmentoInXTerminals, ReapplyGivesANewXtermTheKeptColoursAndChangesNothingElse) {
  if (run_command("command -v xterm").empty()) GTEST_SKIP() << "xterm is not installed";
  run_in("xterm", {"$P BO " + kPalette33});
  const std::string machine = read_file(dir + "/state/pigmento/machine.json");
  ASSERT_FALSE(machine.empty()) << log();
  // A new terminal (very likely on the same pseudo-terminal as the last).
  run_in("xterm", {R"(printf '\033]4;1;rgb:12/34/56\033\\')", "ask before", "$P --reapply", "ask after",
                   "cp state/pigmento/machine.json machine.after", "$P TT",
                   "ask reset"});
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  const std::string before = answers("before"), after = answers("after"), reset = answers("reset");
  EXPECT_EQ(answer(before, "4;4"), kXtermBlue) << "a new terminal shows its own colours";
  EXPECT_EQ(answer(after, "4;4"), kPurple);
  EXPECT_EQ(answer(after, "10"), kXtermYellow);
  EXPECT_EQ(answer(after, "11"), kPurple);
  EXPECT_EQ(answer(after, "4;1"), kTheme) << "nothing else changed";
  EXPECT_EQ(read_file(dir + "/machine.after"), machine) << "the PC is not run, nor saved";
  EXPECT_EQ(answer(reset, "4;4"), kXtermBlue) << "what --reapply set is given back too";
  EXPECT_EQ(answer(reset, "11"), "rgb:ffff/ffff/ffff");
  EXPECT_EQ(answer(reset, "4;1"), kTheme);
}

TEST_F(PigmentoInXTerminals, ResetGivesRxvtUnicodeItsOwnColoursBack) {
  if (run_command("command -v urxvt").empty()) GTEST_SKIP() << "rxvt-unicode is not installed";
  run_in("urxvt", {"ask before", "$P " + kPalette33, "ask set", "$P TT", "ask reset"});
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  const std::string own = answer(answers("before"), "4;4");
  ASSERT_NE(own, "no answer") << answers("before");
  EXPECT_EQ(answer(answers("set"), "4;4"), kPurple);
  EXPECT_EQ(answer(answers("reset"), "4;4"), own) << "rxvt-unicode ignores OSC 104: set back as it was";
}

// The reported sequence in two xterms open at once: each ends in the PC's
// state as its own last run left it, whatever ran in the other meanwhile.
TEST_F(PigmentoInXTerminals, TwoXtermsEachEndInThePcAsTheirOwnLastRunLeftIt) {
  if (run_command("command -v xterm").empty()) GTEST_SKIP() << "xterm is not installed";
  const auto after = [&](const std::string& name) {
    return "until [ -e " + shell_quote(dir + "/" + name) + " ]; do sleep 0.05; done";
  };
  std::thread second([&] {
    run_in("xterm", {after("first.set"), "$P TT", "touch second.reset", after("first.done")}, "second");
  });
  run_in("xterm", {"$P P0,1,2,3,4,5,20,7,56,57,58,59,60,61,36,63 BO", "ask set", "touch first.set",
                   after("second.reset"), "$P BO", "ask pair", "$P TT", "ask reset", "touch first.done"},
         "first");
  second.join();
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  EXPECT_EQ(answer(answers("set"), "4;11"), "rgb:ffff/0000/0000") << "register 14 red";
  EXPECT_EQ(answer(answers("set"), "10"), "rgb:ffff/0000/0000");
  const std::string pair = answers("pair"), reset = answers("reset");
  EXPECT_EQ(answer(pair, "4;11"), kXtermYellow) << "the other xterm's TT put register 14 back: this one's own yellow";
  EXPECT_EQ(answer(pair, "10"), kXtermYellow) << "yellow ...";
  EXPECT_EQ(answer(pair, "11"), kXtermBlue) << "... on blue";
  EXPECT_EQ(answer(reset, "4;11"), kXtermYellow);
  EXPECT_EQ(answer(reset, "10"), "rgb:0000/0000/0000") << "xterm's own default colours";
  EXPECT_EQ(answer(reset, "11"), "rgb:ffff/ffff/ffff");
}

// rxvt-unicode takes OSC 10/11 but answers neither: what it shows is read
// off the screen. The accepted pair becomes its default colours, and TT
// gives back the black on white it started with (COLORFGBG names its
// palette colours 0 and 15, which it answers).
TEST_F(PigmentoInXTerminals, RxvtUnicodeShowsTheAcceptedPairAndTTGivesItsOwnBack) {
  if (run_command("command -v urxvt").empty()) GTEST_SKIP() << "rxvt-unicode is not installed";
  if (run_command("command -v xwd").empty()) GTEST_SKIP() << "xwd (x11-apps) is not installed";
  const auto wait_file = [&](const std::string& name) {
    return "until [ -e " + shell_quote(dir + "/" + name) + " ]; do sleep 0.05; done";
  };
  std::thread terminal([&] {
    run_in("urxvt -geometry 80x24+0+0", {"$P BO", "tput sgr0", "clear", "touch set", wait_file("seen"), "$P TT",
                                         "clear", "touch reset", wait_file("seen.reset")});
  });
  // The window's middle rows, away from the text at its top; after SGR 0, so
  // what `clear` fills them with is the default background.
  const auto background_is = [&](testing::Pixel want) {
    return testing::TmuxSession::wait_for(
        [&] { return testing::dominant_colour(display->name(), 40, 150, 300, 100) == want; }, 30);
  };
  const bool set = testing::TmuxSession::wait_for([&] { return fs::exists(dir + "/set"); }, 60) &&
                   background_is({0x00, 0x00, 0xcd});  // the pair's blue: urxvt's colour 4
  std::ofstream(dir + "/seen");
  const bool reset = testing::TmuxSession::wait_for([&] { return fs::exists(dir + "/reset"); }, 60) &&
                     background_is({0xff, 0xff, 0xff});
  std::ofstream(dir + "/seen.reset");
  terminal.join();
  ASSERT_EQ(log().find("failed"), std::string::npos) << log();
  EXPECT_TRUE(set) << "BO: blue is urxvt's default background";
  EXPECT_TRUE(reset) << "TT: its own white back";
}

}  // namespace
}  // namespace pigmento::terminal
