// The chart in a real xterm of 80 x 24: the view follows the border field,
// xterm's mouse wheel scrolls it, and a click lands on the chart cell under
// the pointer in the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal/view.h"
#include "tmux_session.h"
#include "xterm_session.h"
#include "test_files.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::shell_quote;
using testing::TmuxSession;
using testing::XtermSession;
using testing::read_file;

TEST(ViewInXterm, WheelClicksAndTheFieldInEightyByTwentyFour) {
  if (!XtermSession::available()) GTEST_SKIP() << "Xvfb, xterm or xdotool is not installed";
  char pattern[] = "/tmp/pigmento-xterm-view-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    const std::string script = "cd " + shell_quote(dir) + "; printf '\\033]2;shell\\033\\\\'; " +
                               shell_quote(PIGMENTO_BINARY) + " --machine machine.json; echo $? > status; exec sleep 1000";
    XtermSession x(dir, script, {}, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, "80x24");
    ASSERT_TRUE(x.started());
    const auto shows = [&](const std::string& text) { return x.screen().find(text) != std::string::npos; };
    const auto chart_at_top = [&] {
      const std::string s = x.screen();
      return s.find("AA") != std::string::npos && s.find("HP") != std::string::npos;
    };
    ASSERT_TRUE(TmuxSession::wait_for(chart_at_top, 60)) << x.screen();
    EXPECT_FALSE(shows("COMMAND-LINE HELP")) << "24 rows of 50: the help panel is below the view";
    EXPECT_EQ(x.title(), "pigmento: rows 1-24 of 50" + std::string(kScrollHint)) << "no margin: the title says where the view is";

    x.keys("alt+r");
    EXPECT_TRUE(TmuxSession::wait_for([&] { return shows("order>=[00]"); }, 20)) << "the border field: " << x.screen();
    x.keys("Escape");
    ASSERT_TRUE(TmuxSession::wait_for([&] { return !shows("order>=[") && chart_at_top(); }, 20)) << x.screen();

    for (int i = 0; i < 9; ++i) x.click(5, 40, 12, 80, 24);
    EXPECT_TRUE(TmuxSession::wait_for([&] { return shows("COMMAND-LINE HELP") && !shows("AA"); }, 20))
        << "the wheel scrolls to the end: " << x.screen();
    EXPECT_EQ(x.title(), "pigmento: rows 27-50 of 50" + std::string(kScrollHint));
    // The help panel's Alt-R (screen row 34, columns 24-28), where the
    // wheel took the view: the border field opens, and the view goes to it.
    x.click(1, 24, 34 - 27, 80, 24);
    EXPECT_TRUE(TmuxSession::wait_for([&] { return shows("order>=[00]"); }, 20))
        << "the click on the help panel's key name: " << x.screen();
    x.keys("Escape");
    ASSERT_TRUE(TmuxSession::wait_for([&] { return !shows("order>=[") && chart_at_top(); }, 20)) << x.screen();
    for (int i = 0; i < 9; ++i) x.click(5, 40, 12, 80, 24);
    EXPECT_TRUE(TmuxSession::wait_for([&] { return shows("COMMAND-LINE HELP") && !shows("AA"); }, 20)) << x.screen();
    for (int i = 0; i < 9; ++i) x.click(4, 40, 12, 80, 24);
    ASSERT_TRUE(TmuxSession::wait_for(chart_at_top, 20)) << "and back: " << x.screen();

    // Cell CK: chart row C (screen rows 7-9), the eleventh cell (columns
    // 41-44); then one notch down shows the status line beneath the chart.
    x.click(1, 41, 7, 80, 24);
    x.click(5, 40, 12, 80, 24);
    EXPECT_TRUE(TmuxSession::wait_for([&] { return shows("Code = CK"); }, 20))
        << "the click picked the cell under the pointer: " << x.screen();
    x.keys("Escape");
    EXPECT_TRUE(TmuxSession::wait_for([&] { return read_file(dir + "/status") == "0\n"; }, 20));
    EXPECT_TRUE(TmuxSession::wait_for([&] { return x.title() == "shell"; }, 20)) << "xterm's own title back, not "
                                                                                  << x.title();
  }
  fs::remove_all(dir);
}

// --grow asks xterm for 80 x 50 where its window operations are allowed,
// and gives the old size back at the end unless the user resized the
// window meanwhile; where they are not, one line after the chart says what
// allows them. Never without the option.
TEST(ViewInXterm, GrowOnlyWhenAskedAndAllowed) {
  if (!XtermSession::available()) GTEST_SKIP() << "Xvfb, xterm or xdotool is not installed";
  struct Case {
    const char* option;
    bool allowed;  // XTerm*allowWindowOps
    bool grows;
    bool user_resizes;  // to 90 x 55 while the chart is up
    const char* size_after;  // as `stty size` says it
  } const kCases[] = {
      {"--grow", true, true, false, "24 80\n"},
      {"--grow", true, true, true, "55 90\n"},
      {"--grow", false, false, false, "24 80\n"},
      {"", true, false, false, "24 80\n"},
  };
  const std::string ignored = "pigmento: the terminal did not resize its window for --grow; it may not allow "
                              "programs to (xterm does with the resource XTerm*allowWindowOps: true)\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.option) + (c.allowed ? ", window operations allowed" : ", not allowed") +
                 (c.user_resizes ? ", resized by the user" : ""));
    char pattern[] = "/tmp/pigmento-xterm-grow-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    {
      const std::string script = "cd " + shell_quote(dir) + "; " + shell_quote(PIGMENTO_BINARY) +
                                 " --machine machine.json " + c.option +
                                 " 2> err; echo $? > status; while :; do stty size > size.new; mv size.new size; sleep 0.2; done";
      std::vector<std::string> resources;
      if (c.allowed) resources.push_back("XTerm*allowWindowOps: true");
      XtermSession x(dir, script, resources, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, "80x24");
      ASSERT_TRUE(x.started());
      const auto shows = [&](const std::string& text) { return x.screen().find(text) != std::string::npos; };
      ASSERT_TRUE(TmuxSession::wait_for([&] { return shows("AA") && shows("HP"); }, 60)) << x.screen();
      // The whole screen, its first row and its last, or the first 24 rows.
      EXPECT_EQ(shows("COMMAND-LINE HELP"), c.grows) << x.screen();
      if (c.user_resizes) {
        x.resize(90, 55);
        // Redrawn in the middle of 90 columns: a margin of 5 before the chart.
        ASSERT_TRUE(TmuxSession::wait_for([&] { return shows("\n     \u2552\u2550\u2550\u2555"); }, 20)) << x.screen();
      }
      x.keys("Escape");
      ASSERT_TRUE(TmuxSession::wait_for([&] { return read_file(dir + "/status").size() > 0; }, 20));
      EXPECT_EQ(read_file(dir + "/status"), "0\n");
      // xterm resizes when it gets to it: the shell looks until it has.
      EXPECT_TRUE(TmuxSession::wait_for([&] { return read_file(dir + "/size") == c.size_after; }, 20))
          << "the size " << c.size_after << ", not " << read_file(dir + "/size");
      const std::string err = read_file(dir + "/err");
      const bool said = pigmento::test::says(err, ignored);
      EXPECT_EQ(said, std::string(c.option) == "--grow" && !c.allowed) << err;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace pigmento::terminal
