// `pigmento` as a job of a shell with job control, on a pseudo-terminal of
// its own session: started in the background and brought to the
// foreground, stopped and continued in every way a shell or kill can, the
// terminal's modes read from the terminal itself at each stop; and sizes no
// terminal has, reported by SIGWINCH.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "job_shell.h"
#include "test_files.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::JobEvent;
using testing::JobShell;

constexpr int kColumns = 100, kRows = 60;

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-jobs-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  std::vector<std::string> env() const {
    return {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color", "COLORTERM=truecolor"};
  }
  std::vector<std::string> pigmento(const std::vector<std::string>& parameters) const {
    std::vector<std::string> argv = {PIGMENTO_BINARY, "--machine", dir + "/machine.json"};
    argv.insert(argv.end(), parameters.begin(), parameters.end());
    return argv;
  }

  // The chart is up and has the terminal: raw modes, the alternate screen,
  // mouse reporting, the chart drawn.
  static bool chart_taken(const JobShell& sh) {
    return sh.raw() && sh.screen().alternate_screen() && sh.screen().mouse_mode() != 0 &&
           sh.text().find("COMMAND-LINE HELP") != std::string::npos;
  }
  // The screen as the shell had it: main screen, mouse reporting off.
  static bool screen_given_back(const JobShell& sh) {
    return !sh.screen().alternate_screen() && sh.screen().mouse_mode() == 0;
  }

  // Keys work (a line-buffered terminal would hold them back), and Esc ends
  // the run, the terminal given back.
  static void expect_keys_then_end(JobShell& sh) {
    sh.type("\x1b[C");  // Right: the next pair
    ASSERT_TRUE(sh.wait_until([&] { return sh.text().find("Code = AI") != std::string::npos; })) << sh.text();
    sh.type("\x1b");
    const JobEvent end = sh.next_event();
    EXPECT_EQ(describe(end), "exited 0");
    EXPECT_TRUE(end.given_back) << "modes as found";
    EXPECT_TRUE(sh.wait_until([&] { return screen_given_back(sh); }));
  }

  std::string dir;
};

// One thing done to the job, and what follows.
struct Move {
  enum Kind { kFg, kBg, kSignal } kind;
  int signal = 0;
  int stops_by = 0;         // the job then stops by this signal; 0: it runs with the terminal taken
  bool gives_back = true;   // at that stop: the terminal given back (SIGSTOP cannot be seen coming)
};

struct JobCase {
  const char* name;
  bool background;  // started with &
  std::vector<Move> moves;
};

const JobCase kJobCases[] = {
    {"AndThenFg", true, {{Move::kFg}}},
    {"AndThenBgThenFg", true, {{Move::kBg, 0, SIGTTOU}, {Move::kFg}}},
    {"TstpThenFg", false, {{Move::kSignal, SIGTSTP, SIGSTOP}, {Move::kFg}}},
    {"TstpThenBgThenFg", false, {{Move::kSignal, SIGTSTP, SIGSTOP}, {Move::kBg, 0, SIGTTOU}, {Move::kFg}}},
    {"StopThenFg", false, {{Move::kSignal, SIGSTOP, SIGSTOP, false}, {Move::kFg}}},
    {"StopThenBgThenFg", false, {{Move::kSignal, SIGSTOP, SIGSTOP, false}, {Move::kBg, 0, SIGTTOU}, {Move::kFg}}},
    {"TtinThenFg", false, {{Move::kSignal, SIGTTIN, SIGSTOP}, {Move::kFg}}},
    {"TtouThenFg", false, {{Move::kSignal, SIGTTOU, SIGSTOP}, {Move::kFg}}},
    {"TtinThenBgThenFg", false, {{Move::kSignal, SIGTTIN, SIGSTOP}, {Move::kBg, 0, SIGTTOU}, {Move::kFg}}},
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class ChartAsAJob : public JobControl, public ::testing::WithParamInterface<JobCase> {};

// The chart takes the terminal only in the foreground, and takes it again
// whenever it is continued there; every stop it sees coming gives it back
// first, and one in the background leaves the shell's screen alone.
TEST_P(ChartAsAJob, HasTheTerminalRawWheneverItRunsInTheForeground) {
  const JobCase& c = GetParam();
  JobShell sh(kColumns, kRows, pigmento({}), env(), dir, !c.background);
  ASSERT_TRUE(sh.started());
  if (c.background) {
    // It waits, stopped, before it touches the terminal.
    const JobEvent e = sh.next_event();
    ASSERT_EQ(describe(e), "stopped by signal " + std::to_string(SIGTTOU));
    EXPECT_TRUE(screen_given_back(sh)) << "nothing drawn from the background";
  } else {
    ASSERT_TRUE(sh.wait_until([&] { return chart_taken(sh); })) << sh.text();
  }
  for (const Move& m : c.moves) {
    SCOPED_TRACE(m.kind == Move::kFg ? "fg" : m.kind == Move::kBg ? "bg" : "signal " + std::to_string(m.signal));
    ASSERT_TRUE(m.kind == Move::kFg ? sh.fg() : m.kind == Move::kBg ? sh.bg() : sh.signal(m.signal));
    if (m.stops_by != 0) {
      const JobEvent e = sh.next_event();
      ASSERT_EQ(describe(e), "stopped by signal " + std::to_string(m.stops_by));
      if (m.gives_back) {
        EXPECT_TRUE(e.given_back) << "stopped with the terminal's modes " << std::oct << e.lflag;
        EXPECT_TRUE(sh.wait_until([&] { return screen_given_back(sh); })) << "stopped on the chart's screen";
      }
    } else {
      ASSERT_TRUE(sh.wait_until([&] { return chart_taken(sh); }))
          << "raw " << sh.raw() << ", alternate screen " << sh.screen().alternate_screen() << "\n"
          << sh.text();
    }
  }
  expect_keys_then_end(sh);
}

INSTANTIATE_TEST_SUITE_P(Moves, ChartAsAJob, ::testing::ValuesIn(kJobCases),
                         [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

// A command-line run asks the terminal for its colours at the end, its
// echo and line editing off meanwhile: a stop asked for then waits until
// they are back.
class ColourQueryAsAJob : public JobControl, public ::testing::WithParamInterface<int> {};

TEST_P(ColourQueryAsAJob, StopsOnlyWithTheModesBack) {
  const int sig = GetParam();
  JobShell sh(kColumns, kRows, pigmento({"BO"}), env(), dir, true);
  sh.answer_device_attributes(false);
  ASSERT_TRUE(sh.started());
  ASSERT_TRUE(sh.wait_until([&] { return sh.output().find("\x1b[c") != std::string::npos; })) << "the questions";
  ASSERT_TRUE(sh.signal(sig));
  sh.answer_device_attributes(true);  // the answers come after the signal
  const JobEvent e = sh.next_event();
  ASSERT_EQ(describe(e), "stopped by signal " + std::to_string(sig));
  EXPECT_TRUE(e.given_back) << "stopped with the terminal's modes " << std::oct << e.lflag;
  ASSERT_TRUE(sh.fg());
  EXPECT_EQ(describe(sh.next_event()), "exited 0");
}

INSTANTIATE_TEST_SUITE_P(Signals, ColourQueryAsAJob, ::testing::Values(SIGTTIN, SIGTTOU, SIGTSTP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTTIN ? "Ttin" : info.param == SIGTTOU ? "Ttou" : "Tstp");
                         });

// In the background a command-line run does its work, then waits to be in
// the foreground to ask the terminal: the answers come to the foreground.
TEST_F(JobControl, ABackgroundCommandLineRunAsksOnlyFromTheForeground) {
  JobShell sh(kColumns, kRows, pigmento({"BO"}), env(), dir, false);
  ASSERT_TRUE(sh.started());
  ASSERT_EQ(describe(sh.next_event()), "stopped by signal " + std::to_string(SIGTTOU));
  EXPECT_EQ(sh.output().find("\x1b[c"), std::string::npos) << "nothing asked from the background";
  ASSERT_TRUE(sh.fg());
  const JobEvent end = sh.next_event();
  EXPECT_EQ(describe(end), "exited 0");
  EXPECT_TRUE(end.given_back);
  EXPECT_NE(sh.output().find("\x1b[c"), std::string::npos) << "asked from the foreground";
}

// A run stopped by job control holds no lock: a second run beside it
// saves at once, and the stopped one, continued, saves its own change over
// it, both kept. Stopped while it waits for the terminal's answers (in the
// foreground, by SIGTSTP) or in the background before it asks.
TEST_F(JobControl, AStoppedRunHoldsNoLockAndBothChangesAreKept) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "stopped in the background" : "stopped by SIGTSTP while it asks");
    fs::remove_all(dir + "/machine.json");
    JobShell sh(kColumns, kRows, pigmento({"BO"}), env(), dir, !background);
    sh.answer_device_attributes(false);
    ASSERT_TRUE(sh.started());
    if (!background) {
      ASSERT_TRUE(sh.wait_until([&] { return sh.output().find("\x1b[c") != std::string::npos; })) << "the questions";
      ASSERT_TRUE(sh.signal(SIGTSTP));
    }
    ASSERT_EQ(describe(sh.next_event()).rfind("stopped by signal", 0), 0u);
    // The second run, beside it; its standard error to a file.
    const pid_t other = fork();
    if (other == 0) {
      const int null = open("/dev/null", O_RDWR);
      const int err = open((dir + "/other.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0), dup2(null, 1), dup2(err, 2);
      const std::string machine = dir + "/machine.json";
      execl(PIGMENTO_BINARY, PIGMENTO_BINARY, "--machine", machine.c_str(), "R5", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::read_file(dir + "/other.err");
    EXPECT_EQ(testing::read_file(dir + "/other.err"), "") << "no wait for a lock";
    sh.answer_device_attributes(true);
    ASSERT_TRUE(sh.fg());
    EXPECT_EQ(describe(sh.next_event()), "exited 0");
    const nlohmann::json m = nlohmann::json::parse(testing::read_file(dir + "/machine.json"));
    EXPECT_EQ(m["border"], 5) << "the second run's change";
    EXPECT_EQ(m["attribute"], 0x1E) << "the stopped run's change";
  }
}

// A terminal that stops reading (a stopped `less`, a frozen ssh): its output
// queue is full, and every write to it would wait. A signal to end the run
// ends it all the same, by that signal and with the terminal's modes back:
// in the chart, with a frame to draw and the give-back to write; and in a
// command-line run's colour questions, which hold such signals off until
// the modes are back. A crash (SIGSEGV, SIGABRT) there gives the screen
// back too: what the terminal had not read yet makes way for it.
struct StalledCase {
  int signal;
  bool chart;  // the chart; otherwise a command-line run of the palette alone
};

void PrintTo(const StalledCase& c, std::ostream* os) {
  *os << "signal " << c.signal << (c.chart ? ", chart" : ", colour questions");
}

class TerminalThatStopsReading : public JobControl, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(TerminalThatStopsReading, StillEndsByTheSignal) {
  const StalledCase c = GetParam();
  // The command-line run starts once the queue is full: its first write to
  // the terminal is then the questions.
  std::vector<std::string> argv = {"/bin/sh", "-c", "read go; exec \"$@\"", "sh"};
  for (const std::string& a : pigmento({"P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,1"})) argv.push_back(a);
  JobShell sh(kColumns, kRows, c.chart ? pigmento({}) : argv, env(), dir, true);
  ASSERT_TRUE(sh.started());
  if (c.chart) {
    ASSERT_TRUE(sh.wait_until([&] { return chart_taken(sh); })) << sh.text();
  }
  sh.reading(false);
  ASSERT_TRUE(sh.fill_output());
  const auto asking = [&] {
    std::error_code ec;
    return fs::equivalent("/proc/" + std::to_string(sh.job()) + "/exe", PIGMENTO_BINARY, ec) && sh.holds(SIGTERM);
  };
  if (c.chart) {
    sh.resize(kColumns - 10, kRows);  // a whole frame to draw
  } else {
    sh.type("\n");
    ASSERT_TRUE(sh.wait_until(asking)) << "at the colour questions, the signals held off";
  }
  ASSERT_TRUE(sh.signal(c.signal));
  const JobEvent end = sh.next_event();
  EXPECT_EQ(describe(end), "ended by signal " + std::to_string(c.signal));
  EXPECT_TRUE(end.given_back) << "modes as found, not " << std::oct << end.lflag;
  sh.reading(true);
  // What did not fit was dropped, and the give-back took its place.
  if (c.chart) {
    EXPECT_TRUE(sh.wait_until([&] { return screen_given_back(sh); }));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalThatStopsReading,
                         ::testing::Values(StalledCase{SIGTERM, true}, StalledCase{SIGINT, true},
                                           StalledCase{SIGHUP, true}, StalledCase{SIGSEGV, true},
                                           StalledCase{SIGABRT, true}, StalledCase{SIGTERM, false},
                                           StalledCase{SIGHUP, false}),
                         [](const ::testing::TestParamInfo<StalledCase>& info) {
                           const int s = info.param.signal;
                           return std::string(s == SIGTERM  ? "Term"
                                              : s == SIGINT  ? "Int"
                                              : s == SIGHUP  ? "Hup"
                                              : s == SIGSEGV ? "Segv"
                                                             : "Abrt") +
                                  (info.param.chart ? "Chart" : "Questions");
                         });

// Sizes no terminal has: the chart goes on at them (or ends at once on
// SIGTERM) and comes back whole at a real size.
struct SizeCase {
  int columns, rows;
  bool terminate;  // SIGTERM at that size; otherwise back to 100 x 60 and Esc
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.columns << " x " << c.rows << (c.terminate ? ", SIGTERM" : ", Esc");
}

class ChartAtASize : public JobControl, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ChartAtASize, DrawsABoundedFrameAndAnswersSignals) {
  const SizeCase c = GetParam();
  JobShell sh(kColumns, kRows, pigmento({}), env(), dir, true);
  ASSERT_TRUE(sh.started());
  ASSERT_TRUE(sh.wait_until([&] { return chart_taken(sh); })) << sh.text();
  size_t mark = sh.output().size();
  sh.resize(c.columns, c.rows);
  // The frame redrawn at that size: the terminal around it erased first.
  ASSERT_TRUE(sh.wait_until([&] { return sh.output().find("\x1b[2J", mark) != std::string::npos || !sh.no_event_yet(); }));
  ASSERT_TRUE(sh.no_event_yet()) << describe(sh.next_event());
  if (c.terminate) {
    ASSERT_TRUE(sh.signal(SIGTERM));
    const JobEvent end = sh.next_event();
    EXPECT_EQ(describe(end), "ended by signal " + std::to_string(SIGTERM));
    EXPECT_TRUE(end.given_back);
    EXPECT_TRUE(sh.wait_until([&] { return screen_given_back(sh); }));
    return;
  }
  mark = sh.output().size();
  sh.resize(kColumns, kRows);
  ASSERT_TRUE(sh.wait_until([&] { return sh.output().size() > mark + 10000 && chart_taken(sh); })) << sh.text();
  expect_keys_then_end(sh);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartAtASize,
                         ::testing::Values(SizeCase{65535, 65535, false}, SizeCase{65535, 65535, true},
                                           SizeCase{20000, 20000, true}, SizeCase{5000, 5000, false},
                                           SizeCase{65535, 60, false}, SizeCase{100, 65535, true},
                                           // Too short for the screen: the view; too short for that:
                                           // what to do. Bounded all the same.
                                           SizeCase{65535, 24, false}, SizeCase{65535, 10, true}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
                                  (info.param.terminate ? "Term" : "Esc");
                         });

// A sanitizer build: a sanitizer that ends the process (its report of a
// fault, here the deadly signals it takes over) passes every signal
// handler by, and gives the terminal back through its death callback.
struct SanitizerCase {
  const char* options;
  int signal;
};

void PrintTo(const SanitizerCase& c, std::ostream* os) { *os << c.options << ", signal " << c.signal; }

class ChartInASanitizerBuild : public JobControl, public ::testing::WithParamInterface<SanitizerCase> {};

TEST_P(ChartInASanitizerBuild, ASanitizersEndGivesTheTerminalBack) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not a sanitizer build";
#endif
  const SanitizerCase c = GetParam();
  std::vector<std::string> environment = env();
  environment.push_back(std::string("ASAN_OPTIONS=") + c.options);
  JobShell sh(kColumns, kRows, pigmento({}), environment, dir, true);
  ASSERT_TRUE(sh.started());
  ASSERT_TRUE(sh.wait_until([&] { return chart_taken(sh); })) << sh.text();
  ASSERT_TRUE(sh.signal(c.signal));
  const JobEvent end = sh.next_event();
  EXPECT_EQ(describe(end), "exited 1") << "the sanitizer's report ends it";
  EXPECT_TRUE(end.given_back) << "ended with the terminal's modes " << std::oct << end.lflag;
  EXPECT_TRUE(sh.wait_until([&] { return screen_given_back(sh); })) << "ended on the chart's screen";
}

INSTANTIATE_TEST_SUITE_P(Reports, ChartInASanitizerBuild,
                         ::testing::Values(SanitizerCase{"handle_segv=2", SIGSEGV},
                                           SanitizerCase{"handle_abort=2", SIGABRT},
                                           SanitizerCase{"handle_sigbus=2", SIGBUS},
                                           SanitizerCase{"handle_sigfpe=2", SIGFPE},
                                           SanitizerCase{"handle_sigill=2", SIGILL}),
                         [](const ::testing::TestParamInfo<SanitizerCase>& info) {
                           return "Signal" + std::to_string(info.param.signal);
                         });

}  // namespace
}  // namespace pigmento::terminal
