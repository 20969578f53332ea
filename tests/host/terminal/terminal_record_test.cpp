// Each terminal's record file (terminals/DEVICE.json): read with the same
// guards as the machine file (whatever stands at its name, a run goes on at
// once and nothing outside the record is read or written), a bad one kept
// aside, and saved atomically through a temporary file made new.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "colour_terminal.h"
#include "host/terminal/terminal_record.h"
#include "pc/emu/write_all.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kPurple{0x55, 0x00, 0xaa};
constexpr Rgb kTheme{0x12, 0x34, 0x56};

class RecordFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-record-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/pts-7.json";
  }
  void TearDown() override { fs::remove_all(folder); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The names in the folder that are kept-aside files.
  int kept_aside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().ends_with(".invalid")) ++n;
    return n;
  }
  static TerminalRecord a_record() {
    TerminalRecord r;
    r.colour[4] = {true, kPurple, kTheme};
    return r;
  }
  std::string folder, path;
};

// Loads the record in a child process, so a reader that hangs or floods
// fails the case (the bound only turns a hang into a failure; a sound
// reader is done at once).
struct ChildLoad {
  bool finished = false;
  bool empty = false;
};
ChildLoad load_in_child(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(60);
    const LoadedRecord loaded = load_terminal_record(path);
    emu::write_all(fds[1], loaded.record.empty() ? "E" : "R");
    _exit(0);
  }
  close(fds[1]);
  char c = 0;
  const bool got = read(fds[0], &c, 1) == 1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {got && WIFEXITED(status) && WEXITSTATUS(status) == 0, c == 'E'};
}

TEST_F(RecordFolder, WhatIsNoRecordIsKeptAsideAndTheRunGoesOnAtOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  } kCases[] = {
      {"a FIFO (an open reads nothing and waits forever)", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
      {"a link to /dev/zero (reads without end)", [](const std::string& p) { (void)symlink("/dev/zero", p.c_str()); }},
      {"a link to /dev/null (a device, whatever it gives)",
       [](const std::string& p) { (void)symlink("/dev/null", p.c_str()); }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
      {"a 200 MB file", [](const std::string& p) {
         const int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
         (void)!ftruncate(fd, 200 << 20);
         close(fd);
       }},
      {"JSON nested 100000 deep", [](const std::string& p) {
         std::ofstream(p) << std::string(100000, '[') << std::string(100000, ']');
       }},
      {"no JSON", [](const std::string& p) { std::ofstream(p) << "{\"colours\": "; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    c.plant(path);
    const ChildLoad loaded = load_in_child(path);
    ASSERT_TRUE(loaded.finished) << "the reader hung or died";
    EXPECT_TRUE(loaded.empty);
    EXPECT_EQ(kept_aside(), 1) << "kept aside";
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "and the name free for the next record";
    std::string error;
    ASSERT_TRUE(save_terminal_record(path, a_record(), &error)) << error;
    EXPECT_EQ(load_terminal_record(path).record, a_record());
  }
}

TEST_F(RecordFolder, AKeptAsideRecordIsSaidOnceAndAnotherTerminalsIsOnlyIgnored) {
  std::ofstream(path) << "not json";
  const LoadedRecord bad = load_terminal_record(path);
  EXPECT_NE(bad.warning.find("kept as " + path + "."), std::string::npos) << bad.warning;
  EXPECT_TRUE(load_terminal_record(path).warning.empty()) << "once: it is gone";
  std::string error;
  ASSERT_TRUE(save_terminal_record(path, a_record(), &error, "1.5")) << error;
  const LoadedRecord other = load_terminal_record(path, "2.5");
  EXPECT_TRUE(other.record.empty());
  EXPECT_TRUE(other.warning.empty());
  EXPECT_EQ(kept_aside(), 1) << "another terminal's record is a record";
  EXPECT_EQ(load_terminal_record(path, "1.5").record, a_record());
}

TEST_F(RecordFolder, TheTemporaryFileIsMadeNewAndThoseOfKilledRunsGo) {
  const std::string victim = folder + "/victim";
  std::ofstream(victim) << "precious";
  const std::string planted = path + ".tmp" + std::to_string(getpid());
  ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  // What runs killed while saving left behind (their processes gone); and
  // names that are not theirs.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  for (const std::string stale : {".tmp" + std::to_string(gone), std::string(".tmp99999999")})
    std::ofstream(path + stale) << "{";
  std::ofstream(path + ".tmpx") << "kept";
  std::string error;
  const bool saved = save_terminal_record(path, a_record(), &error);
  EXPECT_EQ(read(victim), "precious") << "never written through a link at the temporary name";
  EXPECT_TRUE(saved) << error << " (the link is a killed run's leftover and goes)";
  EXPECT_EQ(load_terminal_record(path).record, a_record());
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("pts-7.json.tmp")) ++temporaries;
  EXPECT_EQ(temporaries, 1) << "only the one that is no temporary of a save (.tmpx)";
  EXPECT_TRUE(fs::exists(path + ".tmpx"));
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// `pigmento --reapply` in ~/.bashrc: whatever stands at the record's name,
// every new shell goes on at once (a run that hung is ended, and fails the
// case).
TEST_F(RecordFolder, ARunAndReapplyGoOnWhateverStandsAtTheRecordsName) {
  const std::string purple = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63";
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
  } kCases[] = {
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
      {"a link to /dev/zero", [](const std::string& p) { (void)symlink("/dev/zero", p.c_str()); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    testing::ColourTerminal::Colours theme{};
    testing::ColourTerminal terminal(theme);
    ASSERT_TRUE(terminal.ok());
    std::string device = terminal.device().substr(5);  // pts/7
    for (char& ch : device)
      if (ch == '/') ch = '-';
    const std::string state = folder + "/state", record = state + "/pigmento/terminals/" + device + ".json";
    fs::create_directories(state + "/pigmento/terminals");
    const std::vector<std::string> environment = {"XDG_STATE_HOME=" + state, "TERM=xterm-256color"};
    for (const std::string& argument : {purple, std::string("--reapply")}) {
      fs::remove_all(record);
      c.plant(record);
      EXPECT_EQ(terminal.run({PIGMENTO_BINARY, argument}, environment), 0) << argument;
      EXPECT_EQ(terminal.shown().palette[4], kPurple) << "the colours reached the terminal";
      EXPECT_TRUE(pigmento::test::says(terminal.output(), "kept as " + record)) << terminal.output();
      EXPECT_TRUE(load_terminal_record(record).record.colour[4].set) << "and a record was kept in its place";
    }
    fs::remove_all(state);
  }
}

// A terminal that answers no question keeps the first run waiting for the
// whole bound; its record says so, and later runs there do not ask (nor
// wait) again, while its colours still follow.
TEST_F(RecordFolder, ATerminalThatAnswersNothingIsAskedOnce) {
  testing::ColourTerminal::Colours theme{};
  theme.palette[4] = kTheme;
  testing::ColourTerminal terminal(theme);
  ASSERT_TRUE(terminal.ok());
  terminal.answer_nothing();
  const std::vector<std::string> environment = {"XDG_STATE_HOME=" + folder + "/state", "TERM=xterm-256color"};
  const auto run = [&](const std::string& argument) {
    return terminal.run({PIGMENTO_BINARY, argument}, environment);
  };
  const auto questions = [&] {
    int n = 0;
    const std::string& out = terminal.output();
    for (size_t at = out.find("\x1b[c"); at != std::string::npos; at = out.find("\x1b[c", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(run("P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"), 0);
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(terminal.shown().palette[4], kPurple);
  for (const std::string argument : {"BO", "TT", "--reapply", "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"})
    ASSERT_EQ(run(argument), 0) << argument;
  EXPECT_EQ(questions(), 1) << "asked once: " << terminal.output();
  EXPECT_EQ(terminal.shown().palette[4], kPurple) << "the colours follow all the same";
  ASSERT_EQ(run("TT"), 0);
  EXPECT_EQ(terminal.shown().palette[4], kTheme) << "given back by OSC 104: its own colour was never said";
}

// A terminal another program left non-blocking, whose output is full for a
// moment: the hand-off's bytes still all go out.
TEST(WriteAll, WaitsOnADescriptorLeftNonBlocking) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string bytes(1 << 20, 'x');  // far more than a pipe holds
  const pid_t reader = fork();
  if (reader == 0) {
    close(fds[1]);
    size_t total = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) total += size_t(n);
    _exit(total == 1u << 20 ? 0 : 1);
  }
  close(fds[0]);
  EXPECT_TRUE(emu::write_all(fds[1], bytes));
  close(fds[1]);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every byte arrived";
}

}  // namespace
}  // namespace pigmento::terminal
