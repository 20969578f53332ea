// The colour chart in terminals shorter than its 50 rows (tmux panes of
// 80 x 23, 80 x 24 and 80 x 25): a session of keys as a user types them gives the
// same adapter and the same saved file as the headless host's run of the
// same keys, and at each step the field being edited is in view, with the
// terminal's cursor on it. Resizing redraws at the new size at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "host/terminal/view.h"
#include "tmux_session.h"
#include "test_files.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::shell_quote;
using testing::TmuxSession;
using testing::read_file;

// The pane's rows.
std::vector<std::string> lines_of(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class ShortTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/pigmento-short-XXXXXX";
    dir = mkdtemp(pattern);
    fs::create_directories(dir + "/terminal");
    fs::create_directories(dir + "/headless");
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // pigmento in the pane, in dir/terminal, its status noted at the end;
  // the pane's title before it is "shell".
  std::string command() const {
    return "cd " + shell_quote(dir + "/terminal") + "; export XDG_STATE_HOME=" + shell_quote(dir + "/state") +
           " COLORTERM=truecolor; printf '\\033]2;shell\\033\\\\'; " + shell_quote(PIGMENTO_BINARY) +
           "; echo $? > status; exec sleep 1000";
  }
  bool ended() const { return fs::exists(dir + "/terminal/status"); }

  // The intro is over: the chart's first two rows at the top of the pane.
  static bool chart_at_top(const TmuxSession& t) {
    const std::vector<std::string> lines = lines_of(t.capture());
    return lines.size() > 2 && lines[0].rfind("\u2552\u2550\u2550\u2555\u2552", 0) == 0 &&
           lines[1].rfind("\u2502AA\u2502", 0) == 0;
  }
  // The terminal's cursor is shown, on a row holding `field`, at `column`
  // (0-based; -1: anywhere on it).
  static bool editing(const TmuxSession& t, const std::string& field, int column = -1) {
    if (t.format("#{cursor_flag}") != "1") return false;
    const std::vector<std::string> lines = lines_of(t.capture());
    const int y = std::atoi(t.format("#{cursor_y}").c_str());
    const int x = std::atoi(t.format("#{cursor_x}").c_str());
    return y >= 0 && y < int(lines.size()) && lines[size_t(y)].find(field) != std::string::npos &&
           (column < 0 || x == column);
  }

  std::string dir;
};

TEST_F(ShortTerminal, AKeySessionMatchesTheHeadlessRunAndShowsEachField) {
  for (const int rows : {23, 24, 25}) {
    fs::remove_all(dir + "/state");
    fs::remove(dir + "/terminal/status");
    fs::remove(dir + "/terminal/MINE.BAT");
    TmuxSession t(80, rows, command());
    ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_at_top(t); })) << t.capture();
    // No margin at 80 columns: the pane's title says where the view is.
    const std::string first_rows = "pigmento: rows 1-" + std::to_string(rows) + " of 50" + kScrollHint;
    EXPECT_TRUE(TmuxSession::wait_for([&] { return t.format("#{pane_title}") == first_rows; }, 20))
        << t.format("#{pane_title}");

    struct Step {
      std::vector<std::string> keys;  // tmux key names
      const char* field;              // what the cursor's row shows; nullptr: the selected cell (BI), no cursor
      int column;
      int screen_row;    // the field's row on the 80 x 50 screen, 1-based
      const char* also;  // shown with it (the field's answer); nullptr: nothing more
    } const kSteps[] = {
        {{"Right", "Down"}, nullptr, -1, 0, nullptr},
        {{"M-p", "q"}, "Palette val: \u2502000\u2502", 16, 28, nullptr},
        {{"1", "2"}, "Palette val: \u2502120\u2502", 18, 28, nullptr},
        {{"Enter"}, nullptr, -1, 0, nullptr},
        {{"M-r"}, "<\u00DForder>=[00]", 76, 26, nullptr},
        {{"5", "Enter"}, nullptr, -1, 0, nullptr},
        {{"M-s"}, "[BI !1 R50 P120,001,", 3, 35, nullptr},
        {{"Enter"}, "[C:\\", 6, 42, nullptr},
        // A folder that is not there: the error below the field, which asks again.
        {{"C-e", "N", "O", "D", "I", "R", "\\\\", "X", "Enter"}, "[NODIR\\X.BAT", 14, 42, "ERROR! No Such Path"},
        {{"C-e", "C", ":", "\\\\", "M", "I", "N", "E"}, "[C:\\MINE", 10, 42, nullptr},
        {{"Enter"}, nullptr, -1, 0, nullptr},
    };
    for (const Step& step : kSteps) {
      std::string names;
      for (const std::string& k : step.keys) t.keys(k);
      for (const std::string& k : step.keys) names += k + " ";
      if (step.field != nullptr) {
        EXPECT_TRUE(TmuxSession::wait_for(
            [&] {
              return editing(t, step.field, step.column) &&
                     (step.also == nullptr || t.capture().find(step.also) != std::string::npos);
            },
            20))
            << rows << " rows, after " << names << ": the field " << step.field << " with the cursor at column "
            << step.column << "; cursor at " << t.format("#{cursor_x},#{cursor_y} #{cursor_flag}") << "\n"
            << t.capture();
        // The title's first row, and the cursor's row below it: the field's row on the screen.
        int first = 0, last = 0;
        const std::string title = t.format("#{pane_title}");
        EXPECT_EQ(std::sscanf(title.c_str(), "pigmento: rows %d-%d of 50", &first, &last), 2) << title;
        EXPECT_EQ(last - first + 1, rows) << title;
        EXPECT_EQ(first + std::atoi(t.format("#{cursor_y}").c_str()), step.screen_row) << title << ", after " << names;
      } else {
        EXPECT_TRUE(TmuxSession::wait_for(
            [&] {
              const std::string screen = t.capture();
              return t.format("#{cursor_flag}") == "0" && screen.find("\u2502BJ\u2502") != std::string::npos &&
                     screen.find("\u2502BH\u2502") != std::string::npos;
            },
            20))
            << rows << " rows, after " << names << ": the chart's selected cell\n"
            << t.capture();
      }
    }
    ASSERT_TRUE(TmuxSession::wait_for([&] { return fs::exists(dir + "/terminal/MINE.BAT"); }, 20));
    t.keys("Enter");  // accept
    ASSERT_TRUE(TmuxSession::wait_for([&] { return ended(); }, 20)) << t.capture();
    EXPECT_EQ(read_file(dir + "/terminal/status"), "0\n");
    // The status is written once pigmento has ended; tmux may read its last
    // bytes after that.
    EXPECT_TRUE(TmuxSession::wait_for([&] { return t.format("#{pane_title}") == "shell"; }, 20))
        << "the pane's own title back, not " << t.format("#{pane_title}");

    const std::string report = dir + "/headless/report.json";
    const std::string headless = "cd " + shell_quote(dir + "/headless") + " && " + shell_quote(PIGMENTO_BINARY) +
                                 " --headless --report report.json --keys " +
                                 shell_quote("key Right; key Down; key Alt-P; key Q; text 12; key Enter; "
                                             "key Alt-R; text 5; key Enter; key Alt-S; key Enter; "
                                             "key Ctrl-E; text NODIR\\X; key Enter; key Ctrl-E; text C:\\MINE; "
                                             "key Enter; key Enter") +
                                 " > /dev/null";
    ASSERT_EQ(std::system(headless.c_str()), 0);
    const nlohmann::json adapter = nlohmann::json::parse(read_file(report))["adapter"];
    const nlohmann::json kept = nlohmann::json::parse(read_file(dir + "/state/pigmento/machine.json"));
    EXPECT_EQ(kept["palette"], adapter["palette"]) << rows << " rows";
    EXPECT_EQ(kept["border"], adapter["border"]) << rows << " rows";
    EXPECT_EQ(kept["blink"], adapter["blink"]) << rows << " rows";
    EXPECT_EQ(adapter["border"], 50) << "the keys did what they say";
    EXPECT_EQ(read_file(dir + "/terminal/MINE.BAT"), read_file(dir + "/headless/MINE.BAT")) << rows << " rows";
    EXPECT_NE(read_file(dir + "/headless/MINE.BAT").find("R50 P120,"), std::string::npos);
  }
}

TEST_F(ShortTerminal, AResizeRedrawsAtTheNewSizeAtOnce) {
  TmuxSession t(80, 50, command());
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_at_top(t); })) << t.capture();
  t.keys("M-r");  // the border field, on row 26 of the screen
  ASSERT_TRUE(TmuxSession::wait_for([&] { return editing(t, "<\u00DForder>=[00]", 76); }, 20)) << t.capture();
  struct Size {
    int columns, rows;
    const char* shown;  // what the pane must show
  } const kSizes[] = {
      {80, 24, "<\u00DForder>=[00]"},
      {100, 30, "<\u00DForder>=[00]"},
      {60, 30, "Make the window wider"},
      {80, 25, "<\u00DForder>=[00]"},
  };
  for (const Size& s : kSizes) {
    t.resize(s.columns, s.rows);
    EXPECT_TRUE(TmuxSession::wait_for(
        [&] {
          const std::string screen = t.capture();
          return lines_of(screen).size() == size_t(s.rows) && screen.find(s.shown) != std::string::npos &&
                 (s.columns < 80 || editing(t, s.shown));
        },
        20))
        << s.columns << " x " << s.rows << ": " << s.shown << "\n"
        << t.capture();
  }
  t.keys("Escape");
  t.keys("Escape");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return ended(); }, 20)) << t.capture();
}

// tmux in an 80 x 24 window as a user has it: its status line on the
// window's last row, the pane 80 x 23 above it. The inner tmux, with its
// status line, runs attached in the pane of a plain one (the user's
// window), whose screen is what the user sees.
TEST_F(ShortTerminal, TmuxInAnEightyByTwentyFourWindowWithItsStatusLine) {
  const std::string inner = "pigmento-test-inner-" + std::to_string(getpid());
  struct InnerServer {
    std::string socket;
    ~InnerServer() { run_command("tmux -L " + socket + " kill-server 2>/dev/null"); }
  } const inner_server{inner};
  TmuxSession window(80, 24,
                     "unset TMUX; exec tmux -L " + inner + " -f /dev/null new-session -s in " + shell_quote(command()));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_at_top(window); })) << window.capture();
  std::vector<std::string> lines = lines_of(window.capture());
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_NE(lines[23].find("[in]"), std::string::npos) << "tmux's status line on the last row: " << lines[23];
  EXPECT_EQ(run_command("tmux -L " + inner + " display -p -t in '#{pane_width}x#{pane_height}'"), "80x23\n");

  // Three border steps: the status line's value comes into view.
  for (int i = 0; i < 3; ++i) window.keys("PPage");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return window.capture().find("order>= 03") != std::string::npos; }, 20))
      << "the border's new value in view:\n" << window.capture();

  // The scroll keys: each moves the view as it says, read off the screen.
  const auto first_row = [&] { return lines_of(window.capture())[0]; };
  window.keys("S-Home");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_at_top(window); }, 20)) << window.capture();
  lines = lines_of(window.capture());
  window.keys("S-Down");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return first_row() == lines[1]; }, 20))
      << "Shift-Down: a row down\n" << window.capture();
  window.keys("S-PPage");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return chart_at_top(window); }, 20)) << "Shift-PgUp: back to the top";
  window.keys("S-NPage");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return first_row() == lines[21]; }, 20))
      << "Shift-PgDn: a page less two rows\n" << window.capture();
  window.keys("S-End");
  EXPECT_TRUE(TmuxSession::wait_for(
      [&] {
        // The screen's last row, its frame's bottom, on the pane's last.
        const std::vector<std::string> now = lines_of(window.capture());
        return now.size() == 24 && now[22].rfind("\u255A", 0) == 0;
      },
      20))
      << "Shift-End: the screen's last rows\n" << window.capture();
  lines = lines_of(window.capture());
  window.keys("S-Up");
  EXPECT_TRUE(TmuxSession::wait_for(
      [&] {
        const std::vector<std::string> now = lines_of(window.capture());
        return now.size() > 1 && now[1] == lines[0] && now[0] != lines[0];
      },
      20))
      << "Shift-Up: a row up\n" << window.capture();

  window.keys("Escape");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return ended(); }, 20)) << window.capture();
  EXPECT_EQ(read_file(dir + "/terminal/status"), "0\n");
}

}  // namespace
}  // namespace pigmento::terminal
