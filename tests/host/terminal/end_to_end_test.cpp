// `pigmento` as a Linux user runs it: in a terminal (a tmux pane), with
// the machine kept between runs in a private state folder. The chart
// appears, keys and clicks work, Enter and Esc give the terminal back in
// the right colours, the machine file carries the adapter across runs,
// signals give the terminal back, a small terminal is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tmux_session.h"
#include "test_files.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::shell_quote;
using testing::TmuxSession;
using testing::read_file;

// The colours in force where `marker` stands on a screen captured with its
// SGR sequences (tmux sends only the changes, across lines too).
struct Pen {
  int fg = -1, bg = -1;  // ANSI colour; -1 the terminal's default
  bool bold = false;
};
Pen pen_at(const std::string& screen, const std::string& marker) {
  Pen pen;
  size_t end = screen.find(marker);
  if (end == std::string::npos) return pen;
  std::string before = screen.substr(0, end);
  std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(before.begin(), before.end(), sgr); it != std::sregex_iterator(); ++it) {
    std::vector<int> params;
    std::stringstream in((*it)[1].str());
    std::string p;
    while (std::getline(in, p, ';')) params.push_back(p.empty() ? 0 : std::stoi(p));
    if (params.empty()) params.push_back(0);
    for (size_t i = 0; i < params.size(); ++i) {
      int v = params[i];
      if (v == 0) pen = Pen{};
      else if (v == 1) pen.bold = true;
      else if (v == 22) pen.bold = false;
      else if (v >= 30 && v <= 37) pen.fg = v - 30;
      else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
      else if (v == 39) pen.fg = -1;
      else if (v >= 40 && v <= 47) pen.bg = v - 40;
      else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
      else if (v == 49) pen.bg = -1;
      else if ((v == 38 || v == 48) && i + 1 < params.size()) i += params[i + 1] == 5 ? 2 : 4;
    }
  }
  return pen;
}

// Characters in a UTF-8 line.
size_t utf8_length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string describe(const Pen& p) {
  return "fg " + std::to_string(p.fg) + " bg " + std::to_string(p.bg) + (p.bold ? " bold" : "");
}

class PigmentoInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/pigmento-e2e-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  std::string machine_path() const { return dir + "/state/pigmento/machine.json"; }
  nlohmann::json machine() const { return nlohmann::json::parse(read_file(machine_path())); }

  // The pane's script: each line runs and its status is noted; then the
  // terminal's modes are noted again and DONE is printed in whatever colours
  // the terminal has been left with.
  std::string script(const std::vector<std::string>& lines) const {
    std::string s = "cd " + shell_quote(dir) + "; export XDG_STATE_HOME=" + shell_quote(dir + "/state") +
                    " COLORTERM=truecolor; P=" + shell_quote(PIGMENTO_BINARY) + "; stty -g > stty.before; ";
    for (const std::string& line : lines) s += line + "; echo $? >> status; ";
    return s + "stty -g > stty.after; echo DONE; exec sleep 1000";
  }
  std::vector<int> statuses() const {
    std::vector<int> out;
    std::istringstream in(read_file(dir + "/status"));
    int v;
    while (in >> v) out.push_back(v);
    return out;
  }
  bool wait_statuses(size_t n, double seconds = 40) const {
    return TmuxSession::wait_for([&] { return statuses().size() >= n; }, seconds);
  }

  // The chart is up and the intro over: its first row sits at the top of the
  // 80 x 50 screen, centred in the pane.
  static bool chart_shown(const TmuxSession& t, int columns, int rows) {
    std::istringstream lines(t.capture());
    std::string line;
    int top = (rows - 50) / 2, left = (columns - 80) / 2;
    for (int i = 0; i <= top && std::getline(lines, line); ++i) {
    }
    return line.rfind(std::string(size_t(left), ' ') + "\u2552\u2550\u2550\u2555\u2552", 0) == 0 &&
           t.capture().find("COMMAND-LINE HELP") != std::string::npos;
  }

  void expect_terminal_given_back(const TmuxSession& t) const {
    EXPECT_EQ(t.format("#{alternate_on}"), "0") << "main screen";
    EXPECT_EQ(t.format("#{cursor_flag}"), "1") << "cursor shown";
    EXPECT_EQ(t.format("#{mouse_any_flag}"), "0") << "mouse reporting off";
    EXPECT_EQ(t.format("#{mouse_sgr_flag}"), "0");
    ASSERT_TRUE(TmuxSession::wait_for([&] { return fs::exists(dir + "/stty.after"); }, 10));
    EXPECT_EQ(read_file(dir + "/stty.before"), read_file(dir + "/stty.after")) << "terminal modes as found";
  }

  // Signals the pigmento that runs with this machine file (not the shell
  // whose script names it too).
  static void signal_pigmento(int sig, const std::string& file) {
    run_command("pkill -" + std::to_string(sig) + " -f " + shell_quote("^" + std::string(PIGMENTO_BINARY) + " --machine " + file));
  }

  std::string dir;
};

constexpr int kColumns = 100, kRows = 60;

TEST_F(PigmentoInTerminal, EnterAcceptsAndTheShellGoesOnInTheChosenColours) {
  TmuxSession t(kColumns, kRows, script({"$P BO", "$P"}));
  ASSERT_TRUE(wait_statuses(1)) << t.capture();
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  EXPECT_EQ(t.format("#{alternate_on}"), "1");
  EXPECT_EQ(t.format("#{mouse_sgr_flag}"), "1");
  // The chart opens on the shell's colours, BO (yellow on blue): the status
  // line names them.
  EXPECT_NE(t.capture().find("Yellow"), std::string::npos);
  t.keys("Right");  // BP: white on blue
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("White") != std::string::npos; }, 10));
  t.keys("Enter");
  ASSERT_TRUE(wait_statuses(2)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>{0, 0}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("DONE") != std::string::npos; }, 10));
  expect_terminal_given_back(t);
  // The closing notice, which the program wrote on its screen, is shown
  // above: the first run printed nothing visible.
  std::istringstream lines(t.capture());
  std::string line;
  int shown = 0;
  while (std::getline(lines, line) && line.find("DONE") == std::string::npos)
    shown += line.find_first_not_of(' ') != std::string::npos;
  EXPECT_GE(shown, 10) << t.capture();
  Pen pen = pen_at(t.capture(true), "DONE");
  // SGR 37 with bold, or bright white 97: either way white on blue (ANSI 4).
  EXPECT_TRUE((pen.fg == 7 && pen.bold) || pen.fg == 15) << describe(pen);
  EXPECT_EQ(pen.bg, 4) << describe(pen);
  EXPECT_EQ(machine()["attribute"], 0x1F) << "the next run starts from the shell's new colours";
}

TEST_F(PigmentoInTerminal, EscPutsEverythingBackAndLeavesTheShellsColours) {
  TmuxSession t(kColumns, kRows, script({"$P BO", "$P"}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  t.keys("q");         // palette register 0 one step
  t.keys("PageUp");    // border one step
  TmuxSession::wait_for([&] { return t.capture().find("<\u00dforder>= 01") != std::string::npos; }, 5);
  t.keys("Escape");
  ASSERT_TRUE(wait_statuses(2)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>{0, 0}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("DONE") != std::string::npos; }, 10));
  expect_terminal_given_back(t);
  Pen pen = pen_at(t.capture(true), "DONE");
  EXPECT_TRUE((pen.fg == 3 && pen.bold) || pen.fg == 11) << "still yellow on blue: " << describe(pen);
  EXPECT_EQ(pen.bg, 4) << describe(pen);
  nlohmann::json m = machine();
  EXPECT_EQ(m["palette"], nlohmann::json({0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}));
  EXPECT_EQ(m["border"], 0);
  EXPECT_EQ(m["attribute"], 0x1E);
}

TEST_F(PigmentoInTerminal, TheMachineCarriesBorderAndPaletteAndTheTerminalsColoursFollow) {
  // Asks the terminal for ANSI colour 4 (the adapter's blue, register 1)
  // and keeps its answer.
  std::ofstream(dir + "/ask.sh")
      << "old=$(stty -g); stty raw -echo; printf '\\033]4;4;?\\033\\\\' > /dev/tty;"
         " IFS= read -r -t 2 -d '\\' ans < /dev/tty; stty \"$old\"; printf '%s\\n' \"$ans\" > \"$1\"\n";
  TmuxSession t(kColumns, kRows,
                script({"$P R33 P0,33", "$P '$S.BAT'", "bash ask.sh blue.set", "$P TT", "bash ask.sh blue.reset"}));
  ASSERT_TRUE(wait_statuses(5)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(read_file(dir + "/S.BAT"),
            "Pigmento R33 P000,033,000,000,000,000,000,000,000,000,000,000,000,000,000,000\r\n")
      << "the second run found what the first left in the adapter";
  // DAC entry 33 of the colour text mode: 6-bit (21, 0, 42).
  EXPECT_NE(read_file(dir + "/blue.set").find("rgb:5555/0000/aaaa"), std::string::npos) << read_file(dir + "/blue.set");
  EXPECT_EQ(read_file(dir + "/blue.reset").find("rgb:"), std::string::npos)
      << "a register at its default gives the terminal's own colour back: " << read_file(dir + "/blue.reset");
}

TEST_F(PigmentoInTerminal, TheChosenPairStaysTheDefaultColoursThroughResetsUntilTT) {
  const std::string ask = "bash " + shell_quote(std::string(PIGMENTO_TEST_DATA) + "/ask_colours.sh");
  const std::string defaults = R"('\033]10;?\007\033]11;?\007')";
  TmuxSession t(kColumns, kRows,
                script({"$P BO", "clear", "tput sgr0", ask + " kept " + defaults, "$P TT", ask + " own " + defaults}));
  ASSERT_TRUE(wait_statuses(6)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>(6, 0)));
  // tmux does not say the colours it was not given: the pair's are the
  // VGA's yellow and blue, as the chart draws them.
  const std::string kept = read_file(dir + "/kept");
  EXPECT_NE(kept.find("\x1b]10;rgb:ffff/ffff/5555"), std::string::npos) << "yellow ...";
  EXPECT_NE(kept.find("\x1b]11;rgb:0000/0000/aaaa"), std::string::npos) << "... on blue: " << kept;
  EXPECT_EQ(read_file(dir + "/own").find("rgb:"), std::string::npos)
      << "TT gives the pane's own default colours back: " << read_file(dir + "/own");
}

TEST_F(PigmentoInTerminal, APairAcceptedInTheChartBecomesTheDefaultColours) {
  const std::string ask = "bash " + shell_quote(std::string(PIGMENTO_TEST_DATA) + "/ask_colours.sh");
  TmuxSession t(kColumns, kRows, script({"$P", ask + R"( kept '\033]10;?\007\033]11;?\007')"}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  t.keys("Right");  // AI: dark grey on black
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("Code = AI") != std::string::npos; }, 10));
  t.keys("Enter");
  ASSERT_TRUE(wait_statuses(2)) << t.capture();
  const std::string kept = read_file(dir + "/kept");
  EXPECT_NE(kept.find("\x1b]10;rgb:5555/5555/5555"), std::string::npos) << "the VGA's dark grey ...";
  EXPECT_NE(kept.find("\x1b]11;rgb:0000/0000/0000"), std::string::npos) << "... on black: " << kept;
}

TEST_F(PigmentoInTerminal, OnOneCommandLineTheLastOfPairAndResetDecidesTheDefaultColours) {
  const std::string ask = "bash " + shell_quote(std::string(PIGMENTO_TEST_DATA) + "/ask_colours.sh");
  const std::string defaults = R"('\033]10;?\007\033]11;?\007')";
  TmuxSession t(kColumns, kRows,
                script({"$P BO TT", ask + " a " + defaults, "$P TT BO", ask + " b " + defaults, "$P TT BO TT",
                        ask + " c " + defaults}));
  ASSERT_TRUE(wait_statuses(6)) << t.capture();
  EXPECT_EQ(read_file(dir + "/a").find("rgb:"), std::string::npos) << "BO TT: the pane's own";
  EXPECT_NE(read_file(dir + "/b").find("\x1b]10;rgb:ffff/ffff/5555"), std::string::npos) << "TT BO: yellow on blue";
  EXPECT_EQ(read_file(dir + "/c").find("rgb:"), std::string::npos) << "TT BO TT: the pane's own";
  EXPECT_EQ(machine()["attribute"], 7) << "the shell writes in the terminal's own colours: light grey on black";
}

// An xterm closed, a tmux pane opened on its pts: what Pigmento set in the
// xterm is not the pane's (tmux does not say the colours not set in it, so
// they are the VGA's).
TEST_F(PigmentoInTerminal, AnEarlierTerminalsRecordOnTheSameDeviceIsNotThisOnes) {
  const std::string ask = "bash " + shell_quote(std::string(PIGMENTO_TEST_DATA) + "/ask_colours.sh");
  const std::string earlier =
      R"({"terminal": "1.0", "colours": {"4": {"shown": [85, 0, 170], "own": [0, 0, 238]},)"
      R"( "11": {"shown": [0, 0, 0], "own": [255, 255, 0]}}})";
  TmuxSession t(kColumns, kRows,
                script({"mkdir -p state/pigmento/terminals", "printf '%s' " + shell_quote(earlier) +
                        " > state/pigmento/terminals/$(tty | sed 's|^/dev/||; s|/|-|g').json",
                        "$P BO", ask + R"( kept '\033]10;?\007\033]11;?\007')"}));
  ASSERT_TRUE(wait_statuses(4)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>(4, 0)));
  const std::string kept = read_file(dir + "/kept");
  EXPECT_NE(kept.find("\x1b]10;rgb:ffff/ffff/5555"), std::string::npos) << "yellow ...";
  EXPECT_NE(kept.find("\x1b]11;rgb:0000/0000/aaaa"), std::string::npos) << "... on blue: " << kept;
}

// The tmux hook of docs/terminal.md: a new pane gets the kept colours.
TEST_F(PigmentoInTerminal, TheTmuxHookGivesANewPaneTheKeptColours) {
  TmuxSession t(kColumns, kRows, script({"$P BO P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"}));
  ASSERT_TRUE(wait_statuses(1)) << t.capture();
  const std::string hooked = dir + "/hooked", answers = dir + "/pane";
  t.tmux("set-hook -g after-split-window " +
         shell_quote("run-shell \"TERM=tmux XDG_STATE_HOME=" + dir + "/state " + PIGMENTO_BINARY +
                     " --reapply > #{pane_tty}; touch " + hooked + "\""));
  // The new pane asks once the hook is done.
  t.tmux("split-window -d -t run " +
         shell_quote("until [ -e " + hooked + " ]; do sleep 0.05; done; bash " + PIGMENTO_TEST_DATA +
                     "/ask_colours.sh " + answers + R"( '\033]4;4;?\007\033]10;?\007\033]11;?\007'; sleep 1000)"));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return read_file(answers).find("\x1b[?") != std::string::npos; }))
      << read_file(answers);
  const std::string pane = read_file(answers);
  // tmux 3.3 leaves the index out of its answer.
  EXPECT_TRUE(std::regex_search(pane, std::regex("\x1b\\]4;(4;)?rgb:5555/0000/aaaa")))
      << "register 1's colour: " << pane;
  EXPECT_NE(pane.find("\x1b]10;rgb:ffff/ffff/5555"), std::string::npos) << "yellow ...";
  EXPECT_NE(pane.find("\x1b]11;rgb:5555/0000/aaaa"), std::string::npos) << "... on register 1's blue: " << pane;
}

TEST_F(PigmentoInTerminal, AClickSelectsAPair) {
  TmuxSession t(kColumns, kRows, script({"$P"}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  // The selection loop is reading the mouse once it takes keys: AH (the
  // fresh PC's light grey on black), then AI.
  t.keys("Right");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("Code = AI") != std::string::npos; }, 10))
      << t.capture();
  // Foreground 3 on background 2 (cyan on green): chart columns 13-16, rows
  // 7-9; in the pane 10 columns and 5 rows further, counted from 1.
  t.bytes("\x1b[<0;24;13M\x1b[<0;24;13m");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("Code = CD") != std::string::npos; }, 10))
      << t.capture();
  t.keys("Enter");
  ASSERT_TRUE(wait_statuses(1));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("DONE") != std::string::npos; }, 10));
  Pen pen = pen_at(t.capture(true), "DONE");
  EXPECT_EQ(pen.fg, 6) << "cyan on green: " << describe(pen);
  EXPECT_EQ(pen.bg, 2) << describe(pen);
  EXPECT_FALSE(pen.bold);
}

// The same keys and click in a terminal and in a headless script end alike:
// F11, F12, Ctrl-PgUp, Ctrl-PgDn and Ctrl-Enter are keys of the one PC
// keyboard in both hosts (none of them a command: Ctrl-Enter taken for Enter
// would end the run, Ctrl-PgUp taken for PgUp would step the border twice),
// PgUp steps the border once, the click picks the same pair.
TEST_F(PigmentoInTerminal, KeysAndAClickEndAsInTheHeadlessHost) {
  if (!PIGMENTO_TEST_WITH_HEADLESS) GTEST_SKIP() << "this build has no headless host";
  const std::string keys = "key Home;key F11;key F12;key Ctrl-PgUp;key Ctrl-PgDn;key Ctrl-Enter;key PgUp;";
  const auto headless_run = [&](const std::string& more) {
    const std::string report = dir + "/report.json";
    run_command("cd " + shell_quote(dir) + " && " + shell_quote(PIGMENTO_BINARY) + " --headless --keys " +
                shell_quote("wait 6000;key Home;wait 200;" + keys + "click left 21 10;wait 300" + more) +
                " --report " + shell_quote(report) + " > /dev/null");
    return nlohmann::json::parse(read_file(report));
  };
  const nlohmann::json shown = headless_run(""), headless = headless_run(";key Enter");
  ASSERT_EQ(shown["end"], "waiting");
  ASSERT_EQ(headless["end"], "exit");
  ASSERT_EQ(headless["exit_status"], 0);
  std::string code;
  for (const auto& row : shown["screen"]) {
    const std::string text = row.get<std::string>();
    const size_t at = text.find("Code = ");
    if (at != std::string::npos) code = text.substr(at, 9);
  }
  ASSERT_EQ(code.size(), 9u) << "the headless screen names the pair";

  TmuxSession t(kColumns, kRows, script({"$P"}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  t.keys("Home");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("Code = AA") != std::string::npos; }, 10))
      << t.capture();
  // As a terminal sends them: F11 and F12, Ctrl with PgUp and PgDn in
  // xterm's form, Ctrl-Enter in the CSI u form.
  t.bytes("\x1b[23~\x1b[24~\x1b[5;5~\x1b[6;5~\x1b[13;5u");
  t.keys("PgUp");
  // Column 21, row 10 of the chart, 10 columns and 5 rows into the pane.
  t.bytes("\x1b[<0;31;15M\x1b[<0;31;15m");
  EXPECT_TRUE(TmuxSession::wait_for([&] { return t.capture().find(code) != std::string::npos; }, 10))
      << code << "\n" << t.capture();
  EXPECT_TRUE(statuses().empty()) << "the run goes on";
  t.keys("Enter");
  ASSERT_TRUE(wait_statuses(1));
  EXPECT_EQ(statuses(), std::vector<int>{0});
  // What the run left in the adapter, kept for the next run.
  EXPECT_EQ(machine()["border"], headless["adapter"]["border"]);
  EXPECT_EQ(machine()["palette"], headless["adapter"]["palette"]);
}

TEST_F(PigmentoInTerminal, AResizeRedrawsCentred) {
  TmuxSession t(kColumns, kRows, script({"$P"}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  t.resize(120, 70);
  EXPECT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, 120, 70); }, 10)) << t.capture();
  t.keys("Escape");
  ASSERT_TRUE(wait_statuses(1));
  EXPECT_EQ(statuses(), std::vector<int>{0});
}

TEST_F(PigmentoInTerminal, SignalsAndCrashesGiveTheTerminalBackAndSaveNothing) {
  // Every signal whose default action ends the process. SIGSEGV, SIGABRT,
  // SIGTRAP and SIGSYS stand for a crash of the host: the handler gives the
  // terminal back, then the crash goes on.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGRTMIN, SIGRTMAX,
                  SIGSEGV, SIGABRT, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    fs::remove(dir + "/status");
    fs::remove(dir + "/stty.after");
    const std::string file = dir + "/machine-" + std::to_string(sig) + ".json";
    TmuxSession t(kColumns, kRows, script({"$P --machine " + shell_quote(file)}));
    ASSERT_TRUE(TmuxSession::wait_for([&] { return t.format("#{alternate_on}") == "1" && t.format("#{mouse_sgr_flag}") == "1"; }));
    signal_pigmento(sig, file);
    ASSERT_TRUE(wait_statuses(1)) << t.capture();
    EXPECT_EQ(statuses(), std::vector<int>{128 + sig}) << "ended by the signal";
    ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("DONE") != std::string::npos; }, 10));
    expect_terminal_given_back(t);
    EXPECT_FALSE(fs::exists(file)) << "an interrupted run saves no machine";
  }
}

TEST_F(PigmentoInTerminal, SuspendGivesTheTerminalBackAndContinueTakesItAgain) {
  const std::string file = dir + "/machine-suspend.json";
  TmuxSession t(kColumns, kRows, script({"$P --machine " + shell_quote(file)}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  signal_pigmento(SIGTSTP, file);
  EXPECT_TRUE(TmuxSession::wait_for([&] { return t.format("#{alternate_on}") == "0"; }, 10));
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "0");
  signal_pigmento(SIGCONT, file);
  EXPECT_TRUE(TmuxSession::wait_for([&] { return t.format("#{alternate_on}") == "1" && chart_shown(t, kColumns, kRows); }, 10))
      << t.capture();
  t.keys("Escape");
  ASSERT_TRUE(wait_statuses(1));
  EXPECT_EQ(statuses(), std::vector<int>{0});
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(PigmentoInTerminal, SigpipeDoesNotEndTheChart) {
  // A write to a closed pipe fails instead; the chart goes on.
  const std::string file = dir + "/machine-pipe.json";
  TmuxSession t(kColumns, kRows, script({"$P --machine " + shell_quote(file)}));
  ASSERT_TRUE(TmuxSession::wait_for([&] { return chart_shown(t, kColumns, kRows); })) << t.capture();
  signal_pigmento(SIGPIPE, file);
  t.keys("Right");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return t.capture().find("Code = AI") != std::string::npos; }, 10))
      << t.capture();
  t.keys("Escape");
  ASSERT_TRUE(wait_statuses(1));
  EXPECT_EQ(statuses(), std::vector<int>{0});
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(PigmentoInTerminal, ANarrowTerminalIsRefusedInLinesThatFitIt) {
  for (const auto& [columns, rows] : {std::pair{60, 24}, std::pair{40, 30}, std::pair{100, 20}}) {
    TmuxSession t(columns, rows, script({"$P"}));
    ASSERT_TRUE(wait_statuses(1)) << t.capture();
    EXPECT_EQ(statuses(), std::vector<int>{1});
    // Joined where the terminal wrapped them: every line the refusal wrote
    // fits, so none was. (The status is written after the run; tmux may
    // read the refusal's end later.)
    std::string joined;
    EXPECT_TRUE(TmuxSession::wait_for([&] {
      joined = t.tmux("capture-pane -p -J -t run");
      return joined.find("--help)") != std::string::npos;
    }, 20)) << joined;
    std::string text;
    for (size_t at = 0; at < joined.size();) {
      const size_t end = std::min(joined.find('\n', at), joined.size());
      const std::string line = joined.substr(at, end - at);
      EXPECT_LE(utf8_length(line), size_t(columns)) << line;
      text += line + " ";
      at = end + 1;
    }
    for (const char* said : {"at least 80 x 23", "Make the window", "give parameters"})
      EXPECT_NE(text.find(said), std::string::npos) << columns << " x " << rows << ": " << said << " in " << text;
    // The pane is tmux's: too few rows, and its status line is named.
    EXPECT_EQ(text.find("tmux set -g status off") != std::string::npos, rows < 23) << text;
    expect_terminal_given_back(t);
    EXPECT_FALSE(fs::exists(machine_path())) << "nothing saved";
    fs::remove(dir + "/status");
  }
}

TEST_F(PigmentoInTerminal, ADumbTerminalHasNoAnsiDriver) {
  TmuxSession t(kColumns, kRows, script({"TERM=dumb $P BO", "TERM=dumb $P"}));
  ASSERT_TRUE(wait_statuses(2)) << t.capture();
  EXPECT_EQ(statuses(), (std::vector<int>{1, 1})) << "the notice (a refusal), then the chart refused";
  std::string screen = t.capture();
  // The ANSI test text would show as a blank, an arrow and "[1D".
  EXPECT_EQ(screen.find("\u2190[1D"), std::string::npos) << "no escape sequence printed as text: " << screen;
  EXPECT_NE(screen.find("ANSI"), std::string::npos) << "the program's notice reaches the user: " << screen;
  EXPECT_EQ(machine()["attribute"], 7) << "no colours were handed over";
}

// Without a terminal.
class PigmentoWithoutTerminal : public PigmentoInTerminal {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-e2e-XXXXXX";
    dir = mkdtemp(pattern);
  }
  int run(const std::string& args) const {
    std::string command = "cd " + shell_quote(dir) + " && XDG_STATE_HOME=" + shell_quote(dir + "/state") + " " +
                          shell_quote(PIGMENTO_BINARY) + " " + args + " > out 2> err < /dev/null; echo $?";
    return std::atoi(run_command(command).c_str());
  }
  std::string out() const { return read_file(dir + "/out"); }
  std::string err() const { return read_file(dir + "/err"); }
};

TEST_F(PigmentoWithoutTerminal, ARedirectionGetsTheBytesAndTheTestPasses) {
  EXPECT_EQ(run("BO"), 0);
  EXPECT_EQ(out(), " \x1b[1D\x1b[0m\x1b[44;33;1m");
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run("HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"), 0);
  EXPECT_EQ(out(), " \x1b[1D\x1b[0m\x1b[47;30;1m");
  nlohmann::json m = machine();
  EXPECT_EQ(m["border"], 33);
  EXPECT_EQ(m["blink"], false);
  EXPECT_EQ(m["palette_loading"], false);
  EXPECT_EQ(m["cursor"], nlohmann::json({1, 2}));
}

TEST_F(PigmentoWithoutTerminal, AClosedPipeLosesTheOutputNotTheRun) {
  // `pigmento R33 BO | true` with `true` gone before the first write: the
  // pipe's reading end is closed before pigmento starts. What a redirection
  // keeps is kept (the adapter; the colours reached no terminal).
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const std::string state = "XDG_STATE_HOME=" + dir + "/state";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(state.c_str()));
  env.push_back(nullptr);
  const std::string err_path = dir + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a command
    int in = open("/dev/null", O_RDONLY), err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(fds[1], 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    char* argv[] = {const_cast<char*>(PIGMENTO_BINARY), const_cast<char*>("R33"), const_cast<char*>("BO"), nullptr};
    execve(PIGMENTO_BINARY, argv, env.data());
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(err(), "");
  ASSERT_TRUE(fs::exists(machine_path())) << "the state asked for is kept";
  EXPECT_EQ(machine()["border"], 33);
}

TEST_F(PigmentoWithoutTerminal, ASignalWhileTheTerminalIsAskedLeavesItsModesAsFound) {
  // A terminal that never answers (this test, on a pseudo-terminal's
  // master side): `pigmento BO` asks it for its colours at the end, its
  // echo off meanwhile, and is interrupted then.
  const std::string state = "XDG_STATE_HOME=" + dir + "/state";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0 && std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(state.c_str()));
  env.push_back(const_cast<char*>("TERM=xterm-256color"));
  env.push_back(nullptr);
  // The child starts pigmento only once the terminal's modes as found are
  // taken here: otherwise pigmento may have changed them already.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    close(go[1]);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(125);
    close(go[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    char* argv[] = {const_cast<char*>(PIGMENTO_BINARY), const_cast<char*>("BO"), nullptr};
    execve(PIGMENTO_BINARY, argv, env.data());
    _exit(127);
  }
  close(go[0]);
  termios before{};
  ASSERT_EQ(tcgetattr(master, &before), 0);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  // The questions end with the device attributes request (CSI c).
  std::string seen;
  EXPECT_TRUE(TmuxSession::wait_for(
      [&] {
        pollfd p{master, POLLIN, 0};
        char buffer[512];
        while (poll(&p, 1, 0) > 0) {
          const ssize_t n = read(master, buffer, sizeof buffer);
          if (n <= 0) break;
          seen.append(buffer, size_t(n));
        }
        return seen.find("\x1b[c") != std::string::npos;
      },
      20))
      << ::testing::PrintToString(seen);
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "ended by the signal";
  termios after{};
  ASSERT_EQ(tcgetattr(master, &after), 0);
  close(master);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO)) << "echo and line editing back";
}

TEST_F(PigmentoWithoutTerminal, TheChartNeedsATerminal) {
  EXPECT_EQ(run(""), 1);
  EXPECT_NE(err().find("terminal"), std::string::npos) << err();
  EXPECT_EQ(out(), "");
  EXPECT_FALSE(fs::exists(machine_path()));
}

TEST_F(PigmentoWithoutTerminal, WhatTheProgramWritesOnItsScreenReachesStandardError) {
  EXPECT_EQ(run("R5 X9"), 1) << "an invalid parameter is a refusal";
  EXPECT_GT(err().size(), 10u) << "the invalid-parameter message";
  EXPECT_EQ(err().find('\x1b'), std::string::npos) << "plain text when standard error is no terminal";
  EXPECT_EQ(machine()["border"], 5) << "what came before the bad parameter stays";
}

TEST_F(PigmentoWithoutTerminal, ABrokenMachineFileIsKeptAside) {
  fs::create_directories(dir + "/state/pigmento");
  std::ofstream(machine_path()) << "{ \"border\": 7,";
  EXPECT_EQ(run("R9"), 0);
  const std::string message = pigmento::test::unwrapped(err());
  EXPECT_NE(message.find("kept as"), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << "one message: " << message;
  EXPECT_EQ(machine()["border"], 9);
  // A second bad file is kept beside the first: FILE.<date>-<time>[-N].invalid.
  std::ofstream(machine_path()) << "{ \"border\": 8,";
  EXPECT_EQ(run("R9"), 0);
  std::multiset<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir + "/state/pigmento"))
    if (entry.path().extension() == ".invalid") kept.insert(read_file(entry.path()));
  EXPECT_EQ(kept, (std::multiset<std::string>{"{ \"border\": 7,", "{ \"border\": 8,"}));
}

TEST_F(PigmentoWithoutTerminal, AMachineFileThatCannotBeUsedRefusesTheRun) {
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  fs::create_directory(dir + "/folder");
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--machine fifo R9", "fifo: is a FIFO, not a regular file"},
      {"--machine '' R9", "the machine file's name is empty"},
      {"--machine folder R9", "folder: is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.args;
    EXPECT_NE(err().find(c.says), std::string::npos) << err();
    EXPECT_EQ(out(), "") << "the program did not run";
  }
  EXPECT_TRUE(fs::is_fifo(dir + "/fifo"));
  EXPECT_TRUE(fs::is_directory(dir + "/folder"));
  EXPECT_FALSE(fs::exists(dir + "/.lock"));
}

TEST_F(PigmentoWithoutTerminal, HelpVersionAndBadOptions) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(out().find("--machine FILE"), std::string::npos);
  EXPECT_NE(out().find("P0,1,2,3,4,5,20,7"), std::string::npos) << "the parameter language";
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(out().rfind("pigmento ", 0), 0u) << out();
  EXPECT_EQ(run("--colours BO"), 2);
  EXPECT_NE(err().find("--colours"), std::string::npos);
  EXPECT_FALSE(fs::exists(machine_path()));
}

TEST_F(PigmentoWithoutTerminal, ReapplyTakesNoParametersAndWithoutATerminalDoesNothing) {
  EXPECT_EQ(run("--reapply BO"), 2);
  EXPECT_NE(err().find("--reapply"), std::string::npos) << err();
  EXPECT_EQ(run("R7"), 0);
  const std::string before = read_file(machine_path());
  EXPECT_EQ(run("--reapply"), 0);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "");
  EXPECT_EQ(read_file(machine_path()), before) << "the machine is not saved";
}

TEST_F(PigmentoWithoutTerminal, TheSavedBatchFileRunsWithSh) {
  // The file is named as written, so `sh` finds it under that name.
  for (const std::string name : {"TINTS.BAT", "mytints.bat"}) {
    EXPECT_EQ(run("R12 P1,2,3 '$" + name + "'"), 0);
    EXPECT_EQ(run("TT"), 0);
    // `sh FILE` runs `Pigmento`: the command beside `pigmento`.
    fs::path bin = fs::path(PIGMENTO_BINARY).parent_path();
    ASSERT_TRUE(fs::exists(bin / "Pigmento")) << "the build folder has the Pigmento link";
    std::string command = "cd " + shell_quote(dir) + " && PATH=" + shell_quote(bin.string()) +
                          ":$PATH XDG_STATE_HOME=" + shell_quote(dir + "/state") + " sh " + name +
                          " > out 2> err < /dev/null; echo $?";
    EXPECT_EQ(std::atoi(run_command(command).c_str()), 0) << name << ": " << err();
    nlohmann::json m = machine();
    EXPECT_EQ(m["border"], 12) << name;
    EXPECT_EQ(m["palette"][0], 1) << name;
    EXPECT_EQ(m["palette"][2], 3) << name;
    EXPECT_EQ(m["palette"][3], 0) << name;
  }
}

}  // namespace
}  // namespace pigmento::terminal
