// `pigmento` as scripts run it: the parameter the program refused and the
// cause of a failed save named on standard error beside the program's own
// report, -h for --help, NO_COLOR for the host's own output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

struct Ran {
  int status = -1;
  std::string out, err;
};

class ScriptBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The child's side: in the folder, a private machine, the environment given.
  [[noreturn]] void exec_pigmento(const std::vector<std::string>& args,
                                  const std::vector<std::string>& environment) const {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(PIGMENTO_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PIGMENTO_BINARY, argv.data());
    _exit(127);
  }

  // Standard output and error to files, as a script's redirections.
  Ran run(const std::vector<std::string>& args) const {
    const fs::path out = dir / "out", err = dir / "err";
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      exec_pigmento(args, {});
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }

  // Everything in a terminal (a pseudo-terminal): what the user sees.
  std::string run_in_terminal(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) exec_pigmento(args, environment);
    std::string seen;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        seen.append(buffer, size_t(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // EIO: the child closed its side
      }
    }
    close(master);
    waitpid(pid, nullptr, 0);
    return seen;
  }

  fs::path dir;
};

TEST_F(ScriptBehaviour, ARefusedParameterIsNamedOnStandardError) {
  struct {
    std::vector<std::string> args;
    const char* named;  // nullptr: no such line
  } cases[] = {
      {{"BO", "XX"}, "XX"},          // after a parameter that was applied
      {{"ck", "CKX"}, "CKX"},        // a third colour character other than B
      {{"IA"}, "IA"},                // no such background
      {{"!2"}, "!2"},                // no such blink digit
      {{"T"}, "T"},                  // too short
      {{"BO ZZ"}, "ZZ"},             // the program's words, split at the blank
      {{"\u00e9t\u00e9"}, "\u00e9t\u00e9"},  // code page 437 back to UTF-8
      {{"--", "-h"}, "-h"},          // after --, -h is a parameter
      {{"CKBX", "!0xyz", "Tx", "R99", "P1,2"}, nullptr},
      {{"$A+B.BAT", "XX"}, nullptr},  // the save ended the run first
  };
  for (const auto& c : cases) {
    const Ran r = run(c.args);
    const std::string line = c.named ? std::string("pigmento: invalid parameter '") + c.named + "'\n" : "";
    if (c.named) {
      EXPECT_NE(r.err.find("Invalid Parameter!"), std::string::npos) << c.args[0] << ": the program's report\n"
                                                                    << r.err;
      EXPECT_NE(r.err.find(line), std::string::npos) << c.args[0] << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err.find("invalid parameter"), std::string::npos) << c.args[0] << "\n" << r.err;
    }
  }
  // A console without ANSI driver ends the run at BO with its own notice:
  // XX was never looked at.
  const std::string seen = run_in_terminal({"BO", "XX"}, {"TERM=dumb"});
  EXPECT_EQ(seen.find("invalid parameter"), std::string::npos) << seen;
}

// The same parameter ends alike in the terminal and headless: both build the
// tail with the one front end (front/pc/command_tail.h). Control bytes are the
// separators the program takes them for, a carriage return only at the end;
// what a host refuses it refuses with
// status 2 and the same escaped line on standard error. (A NUL cannot be
// passed to a command; the front end's own test has it.)
TEST_F(ScriptBehaviour, BothHostsTakeOrRefuseAParameterAlike) {
  if (!PIGMENTO_TEST_WITH_HEADLESS) GTEST_SKIP() << "this build has no headless host";
  struct {
    std::string parameter;
    int status;
    const char* why;
  } const cases[] = {
      {"X\u263a", 1, "the smiling face is 01h, a separator: X alone is refused by the program"},
      {"R05\u263a", 0, "R05 and a separator"},
      {"X\u2302", 1, "the house is 7Fh: the program refuses the word X and 7Fh"},
      {"R05\r", 0, "a carriage return (a settings file's line run by sh) separates"},
      {"R05\rX", 2, "but not before more: DOS would end the tail there"},
      {"R05\nR06", 0, "a line feed separates"},
      {"R05\x1b", 0, "so does Esc"},
      {"\u00e9", 1, "e acute is 82h, one character: too short"},
      {"R05\xc1\x81", 2, "an overlong A is no character: the host refuses it"},
      {"R05\u20ac", 2, "the euro sign has no byte"},
      {"\x1b[2J\r\u20ac", 2, "refused, its control bytes escaped in the message"},
      {std::string(127, 'R'), 2, "longer than DOS takes"},
  };
  for (const auto& c : cases) {
    const Ran terminal = run({c.parameter});
    EXPECT_EQ(terminal.status, c.status) << "terminal: " << c.why << "\n" << terminal.err;
    const Ran headless = run({"--headless", "--", c.parameter});
    EXPECT_EQ(headless.status, c.status) << "headless: " << c.why << "\n" << headless.err;
    EXPECT_EQ(headless.out, terminal.out) << c.why;
    if (c.status == 2) {
      // The program never ran: the host's line is all there is.
      EXPECT_EQ(headless.err, terminal.err) << c.why;
      EXPECT_EQ(terminal.err.rfind("pigmento: ", 0), 0u) << terminal.err;
      EXPECT_EQ(terminal.err.find_first_of("\x1b\r"), std::string::npos) << c.why << ": " << terminal.err;
      EXPECT_EQ(terminal.out, "") << c.why;
    }
  }
}

// A build without the headless host (PIGMENTO_HEADLESS=OFF) says so for
// --headless, and runs nothing.
TEST_F(ScriptBehaviour, ABuildWithoutTheHeadlessHostSaysSo) {
  if (PIGMENTO_TEST_WITH_HEADLESS) GTEST_SKIP() << "this build has the headless host";
  const Ran r = run({"--headless", "--keys", "key Esc"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pigmento: this pigmento was built without the headless host (--headless)\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(ScriptBehaviour, AFailedSaveIsExplainedInTermsOfTheCurrentDirectory) {
  fs::create_directory(dir / "SUB");
  struct {
    const char* parameter;
    int status;
    const char* says;
  } cases[] = {
      {"$/tmp/x.bat", 3, "the save '$/tmp/x.bat' failed: DOS error 3 (path not found) creating the file: "
                         "the PC's drive C: is the current directory ("},
      {"$NOWHERE\\X.BAT", 3, "the save '$NOWHERE\\X.BAT' failed: DOS error 3 (path not found)"},
      {"$A+B.BAT", 2, "the save '$A+B.BAT' failed: DOS error 2 (file not found) creating the file: "
                      "DOS does not take that name"},
      {"$SUB", 5, "the save '$SUB' failed: DOS error 5 (access denied) creating the file: "
                  "the PC's drive C: is the current directory ("},
  };
  for (const auto& c : cases) {
    const Ran r = run({c.parameter});
    EXPECT_EQ(r.status, c.status) << c.parameter;
    EXPECT_NE(r.err.find("Runtime error " + std::to_string(c.status) + " at"), std::string::npos)
        << c.parameter << ": the program's own report stays\n" << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, std::string("\npigmento: ") + c.says)) << c.parameter << "\n" << r.err;
    if (std::string(c.says).find("current directory (") != std::string::npos) {
      EXPECT_TRUE(pigmento::test::says(r.err, "current directory (" + dir.string() + ")")) << r.err;
    }
  }
  const Ran fine = run({"$GOOD.BAT"});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.err, "") << "a save that worked says nothing";
}

TEST_F(ScriptBehaviour, ShortHelpIsHelp) {
  const Ran long_form = run({"--help"});
  const Ran short_form = run({"-h"});
  EXPECT_EQ(short_form.status, 0);
  EXPECT_EQ(short_form.out, long_form.out);
  EXPECT_NE(short_form.out.find("Usage: pigmento"), std::string::npos);
  EXPECT_EQ(run({"-h", "--machine", "x.json"}).out, long_form.out) << "-h among the host options";
  // Read in an 80-column terminal: no line wraps.
  std::istringstream lines(long_form.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
}

TEST_F(ScriptBehaviour, NoColorTakesTheColoursOutOfTheHostsOwnOutput) {
  // The program's report, its rows shown on a terminal's standard error:
  // in their colours, or plain with NO_COLOR. The program's own colours
  // (its SGR on standard output) are what the user asked for and stay.
  struct {
    std::vector<std::string> environment;
    bool coloured;
  } cases[] = {
      {{}, true},
      {{"NO_COLOR=1"}, false},
      {{"NO_COLOR="}, true},  // no-color.org: set and not empty
  };
  for (const auto& c : cases) {
    const std::string seen = run_in_terminal({"BO", "ZZ"}, c.environment);
    const std::string where = c.environment.empty() ? "no NO_COLOR" : c.environment[0];
    const size_t report = seen.find("Ooops");
    ASSERT_NE(report, std::string::npos) << where << "\n" << seen;
    const size_t colour_change = seen.find("\x1b[0m\x1b[44;33;1m");
    EXPECT_NE(colour_change, std::string::npos) << where << ": the program's own colours go out";
    const size_t named = seen.find("pigmento: invalid parameter 'ZZ'");
    ASSERT_NE(named, std::string::npos) << where;
    // Between the program's colours and the end of the host's line.
    const std::string host_part = seen.substr(colour_change + 13, named - colour_change - 13 + 33);
    EXPECT_EQ(host_part.find('\x1b') != std::string::npos, c.coloured) << where << "\n" << host_part;
  }
}

}  // namespace
}  // namespace pigmento::terminal
