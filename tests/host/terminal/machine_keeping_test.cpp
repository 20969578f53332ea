// The machine kept between runs, through the binary as a user meets it:
// a save that fails is a failed run (after the program's own work),
// --reapply refuses what a run refuses and moves nothing, a machine no run
// can use is kept aside once, concurrent runs keep every change, and the
// chart saves over what another run changed meanwhile and says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tmux_session.h"
#include "test_files.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::shell_quote;
using testing::TmuxSession;
using testing::read_file;

struct Child {
  std::function<void()> before_exec;  // in the child, last
  bool in_terminal = false;           // standard output a pseudo-terminal
  std::vector<std::string> wrapper;   // a program that runs pigmento (strace ...)
};

struct Ran {
  int status = -1;
  std::string err;
};

class MachineKeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-keeping-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    state = dir / "state";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(state / "pigmento", fs::perms::owner_all, ignored);
    fs::remove_all(dir);
  }

  fs::path machine_path() const { return state / "pigmento" / "machine.json"; }
  nlohmann::json machine() const { return nlohmann::json::parse(read_file(machine_path())); }

  // `pigmento args` in the folder with its own state; standard error kept.
  Ran run(const std::vector<std::string>& args, const Child& child = {}) const {
    const fs::path err = dir / "err";
    int master = -1;
    const pid_t pid = child.in_terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
    if (pid == 0) {
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      if (!child.in_terminal) dup2(open("/dev/null", O_WRONLY), 1);
      dup2(e, 2);
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("XDG_STATE_HOME", state.c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      if (child.before_exec) child.before_exec();
      std::vector<char*> argv;
      for (const std::string& a : child.wrapper) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(const_cast<char*>(PIGMENTO_BINARY));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (master >= 0) {
      char buffer[4096];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
      close(master);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(err)};
  }

  std::vector<std::string> kept_aside() const {
    std::vector<std::string> out;
    if (!fs::exists(state / "pigmento")) return out;
    for (const auto& entry : fs::directory_iterator(state / "pigmento"))
      if (entry.path().extension() == ".invalid") out.push_back(read_file(entry.path()));
    return out;
  }

  fs::path dir, state;
};

// A small file system of its own (root only: the caller skips elsewhere),
// unmounted at the end; `full`: filled to its last block.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at);
    mounted_ = geteuid() == 0 && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=12k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills the disk to its last byte: what is left of it goes to one file.
  void fill() const {
    const int fd = open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char byte = 'x';
    while (::write(fd, &byte, 1) == 1) {
    }
    close(fd);
  }
  bool make_read_only() const { return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp") != std::string::npos ||
        e.path().filename().string().rfind(".pigmento-", 0) == 0)
      found.push_back(e.path().filename());
  return found;
}

// The program does what it was asked (the batch file lands), then the run
// says the machine was not saved and ends with status 2.
TEST_F(MachineKeeping, AMachineThatCannotBeSavedEndsTheRunWithStatus2AfterTheProgramsWork) {
  const fs::path folder = state / "pigmento", lock = folder / "machine.json.lock";
  const struct {
    const char* what;
    std::function<void()> plant;
    Child child;
    bool needs_non_root;
  } cases[] = {
      {"the lock a symbolic link", [&] { fs::create_directories(folder), fs::create_symlink(dir / "planted", lock); },
       {}, false},
      {"the lock a FIFO", [&] { fs::create_directories(folder), mkfifo(lock.c_str(), 0600); }, {}, false},
      {"the lock a folder", [&] { fs::create_directories(lock); }, {}, false},
      {"XDG_STATE_HOME a file", [&] { std::ofstream(state) << "x"; }, {}, false},
      {"the state folder read-only",
       [&] { fs::create_directories(folder), fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
       {}, true},
      {"the disk full (a file size limit of 200 bytes)", [] {},
       {[] {
          std::signal(SIGXFSZ, SIG_IGN);  // kept over exec: the write fails with EFBIG
          const rlimit limit{200, 200};
          setrlimit(RLIMIT_FSIZE, &limit);
        }},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_non_root && geteuid() == 0) continue;  // root writes anywhere
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(state);
    fs::remove(dir / "T.BAT");
    c.plant();
    const Ran r = run({"R5", "$T.BAT"}, c.child);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, "pigmento: the machine was not saved: ")) << r.err;
    EXPECT_EQ(read_file(dir / "T.BAT").rfind("Pigmento R05 P000,", 0), 0u) << "the program's own work is done";
    EXPECT_FALSE(fs::exists(dir / "planted")) << "no link followed";
  }
}

// A save the disk cannot take whole (full, or the file size limit that
// stands in for it without root) leaves the old batch file byte for byte
// and no temporary beside it; the program's own error (101) and its
// explanation stay.
TEST_F(MachineKeeping, AFullDiskKeepsTheOldBatchFileWhole) {
  const std::string old_file = "Pigmento R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n";
  // (Under the file size limit standard error, a file, takes 30 bytes too.)
  const auto expect_kept = [&](const fs::path& folder, const Ran& r, bool all_said) {
    EXPECT_EQ(r.status, 101) << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, "Runtime error 101")) << r.err;
    if (all_said) { EXPECT_TRUE(pigmento::test::says(r.err, "is full; nothing there was changed")) << r.err; }
    EXPECT_EQ(read_file(folder / "TINTS.BAT"), old_file);
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
  };
  {
    SCOPED_TRACE("a file size limit of 30 bytes");
    std::ofstream(dir / "TINTS.BAT", std::ios::binary) << old_file;
    expect_kept(dir, run({"R6", "$TINTS.BAT"}, {[] {
                         std::signal(SIGXFSZ, SIG_IGN);
                         const rlimit limit{30, 30};
                         setrlimit(RLIMIT_FSIZE, &limit);
                       }}),
                false);
  }
  SmallDisk disk(dir / "small");
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs of 12 KiB needs root (mount): the case of a full disk runs there";
  SCOPED_TRACE("a 12 KiB tmpfs filled to its last block");
  std::ofstream(dir / "small" / "TINTS.BAT", std::ios::binary) << old_file;
  disk.fill();
  expect_kept(dir / "small", run({"R6", "$TINTS.BAT"}, {[&] {
                                   if (chdir((dir / "small").c_str()) != 0) _exit(126);
                                 }}),
              true);
}

// A state folder that cannot be kept (a read-only mount, a full disk): the
// run does its work all the same (the batch file), says once that the
// state was not kept and why, exits 2, and the old machine file stays.
TEST_F(MachineKeeping, AStateThatCannotBeKeptStillLetsTheRunWork) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root: these cases run there";
  for (const bool read_only : {true, false}) {
    for (const bool in_terminal : {false, true}) {
      SCOPED_TRACE(std::string(read_only ? "read-only" : "full") + (in_terminal ? ", in a terminal" : ""));
      fs::remove_all(state);
      SmallDisk disk(state);
      ASSERT_TRUE(disk.mounted());
      ASSERT_EQ(run({"R4"}).status, 0);
      const std::string before = read_file(machine_path());
      ASSERT_TRUE(read_only ? disk.make_read_only() : (disk.fill(), true));
      fs::remove(dir / "G.BAT");
      // In a terminal the run hands its colours over too: the terminal's
      // record cannot be kept either, which the same line says.
      const Ran r = run(in_terminal ? std::vector<std::string>{"BO", "R8", "$G.BAT"}
                                    : std::vector<std::string>{"R8", "$G.BAT"},
                        {nullptr, in_terminal});
      EXPECT_EQ(r.status, 2) << r.err;
      if (in_terminal) {
        EXPECT_TRUE(pigmento::test::says(r.err, "; nor were this terminal's own colours")) << r.err;
      }
      EXPECT_EQ(read_file(dir / "G.BAT").rfind("Pigmento R08 P000,", 0), 0u) << "the program's own work is done";
      const std::string says = "pigmento: the machine was not saved: ";
      EXPECT_TRUE(pigmento::test::says(r.err, says)) << r.err;
      // The test's terminal answers no colour question: the line that says
      // its own default colours are unknown may come first.
      const std::string message = pigmento::test::unwrapped(r.err);
      const size_t note = message.find(" white black\n");
      const std::string said = note == std::string::npos ? message : message.substr(note + 13);
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "once: " << r.err;
      EXPECT_TRUE(pigmento::test::says(r.err, read_only ? "Read-only file system" : "No space left on device"))
          << r.err;
      EXPECT_EQ(read_file(machine_path()), before);
      EXPECT_EQ(temporaries_in(state / "pigmento"), std::vector<std::string>{});
    }
  }
}

// Two runs of `pigmento BO` in a row: the second changes nothing and
// writes nothing (the machine file keeps its inode and its time).
TEST_F(MachineKeeping, ARunThatChangesNothingWritesNothing) {
  ASSERT_EQ(run({"BO"}, {nullptr, true}).status, 0);
  struct stat first, second;
  ASSERT_EQ(stat(machine_path().c_str(), &first), 0);
  ASSERT_EQ(run({"BO"}, {nullptr, true}).status, 0);
  ASSERT_EQ(stat(machine_path().c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  EXPECT_EQ(machine()["attribute"], 0x1E);
}

// Every rename that gives a file its name (the machine file, the
// terminal's record, the batch file) is followed by a sync of its folder,
// as strace sees the calls.
TEST_F(MachineKeeping, EveryRenameIsFollowedByASyncOfItsFolder) {
  const std::string strace = testing::run_command("command -v strace");
  if (strace.empty() || testing::run_command("strace -o /dev/null true 2>&1; echo $?") != "0\n")
    GTEST_SKIP() << "strace is not installed here, or may not trace";
  const fs::path trace = dir / "trace";
  // A sanitizer build's leak check cannot run under ptrace.
  const auto no_leak_check = [] {
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
  };
  const Ran r = run({"BO", "R5", "$T.BAT"},
                    {no_leak_check, true, {strace.substr(0, strace.find('\n')), "-f", "-y", "-qq", "-o", trace.string(),
                                     "-e", "trace=rename,renameat,renameat2,fsync"}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(read_file(trace));
  std::vector<std::string> renamed_folders;  // renames not yet followed by a sync of their folder
  int renames = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" = 0") == std::string::npos) continue;
    // rename("/dir/x.tmp1", "/dir/x") or renameat(5</dir>, "a", 5</dir>, "T.BAT"): the last name is the new one
    if (line.find("rename") != std::string::npos) {
      const size_t end = line.rfind('"'), start = line.rfind('"', end - 1);
      std::string name = line.substr(start + 1, end - start - 1);
      if (name[0] != '/') {
        const size_t from = line.rfind('<', start);
        name = line.substr(from + 1, line.find('>', from) - from - 1) + "/" + name;
      }
      renamed_folders.push_back(fs::path(name).parent_path().string());
      ++renames;
      continue;
    }
    const size_t open = line.find("fsync(");
    if (open == std::string::npos) continue;
    const size_t from = line.find('<', open), to = line.find('>', from);
    const std::string synced = line.substr(from + 1, to - from - 1);
    std::erase(renamed_folders, synced);
  }
  EXPECT_EQ(renames, 3) << read_file(trace);
  EXPECT_EQ(renamed_folders, std::vector<std::string>{}) << read_file(trace);
}

// One machine file by three names at once (the file, a ".." path, a link
// to it): every name shares one lock, so every run saves (none says "not
// saved") and every change lands.
TEST_F(MachineKeeping, RunsByTwoNamesOfOneFileKeepEveryChange) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_symlink("a/m.json", dir / "link.json");
  const std::vector<std::vector<std::string>> runs = {
      {"--machine", "a/m.json", "R5"}, {"--machine", "b/../a/m.json", "P0,33"}, {"--machine", "link.json", "!0"},
      {"--machine", "link.json", "BO"}};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    fs::remove(dir / "a" / "m.json");
    std::vector<pid_t> children;
    for (const auto& args : runs) {
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(PIGMENTO_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PIGMENTO_BINARY, argv.data());
        _exit(127);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const nlohmann::json m = nlohmann::json::parse(read_file(dir / "a" / "m.json"));
    EXPECT_EQ(m["border"], 5);
    EXPECT_EQ(m["palette"][1], 33);
    EXPECT_EQ(m["blink"], false);
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(temporaries_in(dir / "a"), std::vector<std::string>{});
  }
}

// A machine file that is a link to a name not there yet: the file is made
// where the link leads when its folder is there; when it is not, the save
// is refused, and no folder is made along the link.
TEST_F(MachineKeeping, ADanglingLinkAsTheMachineFileMakesNoFolders) {
  fs::create_symlink("kept.json", dir / "near.json");
  Ran r = run({"--machine", "near.json", "R3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "near.json"));
  EXPECT_EQ(nlohmann::json::parse(read_file(dir / "kept.json"))["border"], 3);

  fs::create_symlink(dir / "nowhere" / "deep" / "m.json", dir / "far.json");
  r = run({"--machine", "far.json", "R3", "$F.BAT"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(pigmento::test::says(r.err, "pigmento: the machine was not saved: far.json is a symbolic link to " +
                       (dir / "nowhere" / "deep" / "m.json").string() + ", whose folder is not there"))
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_TRUE(fs::exists(dir / "F.BAT")) << "the program's own work is done";
}

// --reapply reads the machine and changes nothing else: what a run refuses
// it refuses (status 2, a message), and a broken file stays where it is.
TEST_F(MachineKeeping, ReapplyRefusesWhatARunRefusesAndMovesNothingAside) {
  const fs::path folder = state / "pigmento";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* says;
  } cases[] = {
      {"a FIFO", [&] { mkfifo(machine_path().c_str(), 0600); }, "is a FIFO, not a regular file"},
      {"a folder", [&] { fs::create_directory(machine_path()); }, "is a folder, not a regular file"},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", machine_path()); }, "not a regular file"},
      {"not a machine file", [&] { std::ofstream(machine_path()) << "{ \"border\": 7,"; }, "nothing reapplied"},
      {"the lock a link",
       [&] {
         std::ofstream(machine_path()) << "{}";
         fs::create_symlink(dir / "x", machine_path().string() + ".lock");
       },
       "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(state);
    fs::create_directories(folder);
    c.plant();
    const auto before = fs::symlink_status(machine_path()).type();
    const Ran r = run({"--reapply"}, {nullptr, true});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, c.says)) << r.err;
    EXPECT_EQ(fs::symlink_status(machine_path()).type(), before) << "left where it is";
    EXPECT_TRUE(kept_aside().empty()) << "nothing moved aside";
  }
}

// A machine file that names drive C: without a disk, or an adapter the
// program cannot run on, would fail every run and never be rewritten: the
// first run keeps it aside, goes on from a fresh PC and saves; the next
// says nothing.
TEST_F(MachineKeeping, AMachineNoRunCanUseIsKeptAsideOnce) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {R"({"empty_drives": "C"})", "\"empty_drives\" names C:"},
      {R"({"empty_drives": "AC"})", "\"empty_drives\" names C:"},
      {R"({"adapter": "ega"})", "needs a VGA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(state);
    fs::create_directories(state / "pigmento");
    std::ofstream(machine_path()) << c.text;
    Ran r = run({"R5", "$T.BAT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, c.says)) << r.err;
    EXPECT_TRUE(pigmento::test::says(r.err, "starting from a freshly booted PC")) << r.err;
    EXPECT_EQ(kept_aside(), std::vector<std::string>{c.text});
    EXPECT_EQ(machine()["border"], 5) << "saved from the fresh PC";
    r = run({"R6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "once";
  }
  fs::remove_all(state);
  fs::create_directories(state / "pigmento");
  std::ofstream(machine_path()) << R"({"empty_drives": "A"})";
  const Ran fine = run({"R5"});
  EXPECT_EQ(fine.err, "") << "a floppy drive without a disk is a machine runs can use";
  EXPECT_EQ(machine()["empty_drives"], "A");
}

// Three runs at once, each changing its own part of the machine: every
// change lands, whatever order the runs take.
TEST_F(MachineKeeping, RunsAtOnceKeepEveryChange) {
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(state);
    std::vector<pid_t> children;
    for (const char* change : {"R5", "P0,33", "!0"}) {
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        execl(PIGMENTO_BINARY, PIGMENTO_BINARY, change, static_cast<char*>(nullptr));
        _exit(127);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const nlohmann::json m = machine();
    EXPECT_EQ(m["border"], 5);
    EXPECT_EQ(m["palette"][1], 33);
    EXPECT_EQ(m["blink"], false);
  }
}

// The chart stays open while another run saves: at its end the chart's
// changes and the other run's are both kept, and it says so.
TEST_F(MachineKeeping, TheChartKeepsWhatAnotherRunChangedMeanwhileAndSaysSo) {
  if (testing::run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string env = "XDG_STATE_HOME=" + shell_quote(state.string());
  TmuxSession t(100, 60,
                "cd " + shell_quote(dir.string()) + "; " + env + " " + shell_quote(PIGMENTO_BINARY) +
                    " 2> chart.err; echo $? > chart.status; exec sleep 1000");
  // The intro over: the chart's first row at the top of the 80 x 50 screen,
  // centred in the 100 x 60 pane.
  const auto chart_shown = [&] {
    std::istringstream lines(t.capture());
    std::string line;
    for (int i = 0; i <= 5 && std::getline(lines, line); ++i) {
    }
    return line.rfind(std::string(10, ' ') + "\u2552\u2550\u2550\u2555\u2552", 0) == 0 &&
           t.capture().find("COMMAND-LINE HELP") != std::string::npos;
  };
  ASSERT_TRUE(TmuxSession::wait_for(chart_shown)) << t.capture();
  EXPECT_EQ(run({"R5", "!0"}).status, 0);
  ASSERT_EQ(machine()["border"], 5);
  t.keys("q");  // palette register 0 one step
  t.keys("Enter");
  ASSERT_TRUE(TmuxSession::wait_for([&] { return fs::exists(dir / "chart.status"); }, 20)) << t.capture();
  EXPECT_EQ(read_file(dir / "chart.status"), "0\n");
  const nlohmann::json m = machine();
  EXPECT_EQ(m["border"], 5) << "the other run's border, which the chart left alone";
  EXPECT_EQ(m["palette"][0], 63) << "the chart's palette register 0, one step (q) down from 0";
  const std::string said = read_file(dir / "chart.err");
  EXPECT_TRUE(pigmento::test::says(said, "another run changed " + machine_path().string() + " while the chart was open"))
      << said;
  EXPECT_NE(said.find("border"), std::string::npos) << said;
  EXPECT_NE(said.find("blink"), std::string::npos) << said;
}

// A save into a current directory that was deleted while the shell stayed
// in it is explained by that, not by the name.
TEST_F(MachineKeeping, ASaveIntoADeletedCurrentDirectorySaysSo) {
  const fs::path gone = dir / "gone";
  fs::create_directory(gone);
  const Ran r = run({"$A.BAT"}, {[&] {
                      if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(126);
                    }});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(pigmento::test::says(r.err, "the PC's drive C: is the current directory, which has been deleted"))
      << r.err;
  EXPECT_EQ(r.err.find("DOS does not take that name"), std::string::npos) << r.err;
}

// With no home folder at all (HOME unset, no entry in the password
// database) a run given --machine goes on; the terminal's records have
// nowhere to go, which is said once, and nothing is made at the root.
TEST_F(MachineKeeping, WithoutAHomeFolderTheTerminalsRecordsGoNowhereAndSaySo) {
  if (geteuid() != 0) GTEST_SKIP() << "a user with no password entry needs root to become";
  constexpr uid_t kNobodyKnown = 54321;
  ASSERT_EQ(getpwuid(kNobodyKnown), nullptr) << "that user has an entry here";
  fs::permissions(dir, fs::perms::all);
  const Ran r = run({"--machine", (dir / "m.json").string(), "R5", "P0,33"}, {[&] {
                      unsetenv("HOME");
                      unsetenv("XDG_STATE_HOME");
                      if (setgid(kNobodyKnown) != 0 || setuid(kNobodyKnown) != 0) _exit(126);
                    },
                                                                       true});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string says = "pigmento: there is no home folder, so this terminal's own colours are not kept";
  EXPECT_TRUE(pigmento::test::says(r.err, says)) << r.err;
  const std::string message = pigmento::test::unwrapped(r.err);
  EXPECT_EQ(message.find(says), message.rfind(says)) << "once: " << r.err;
  EXPECT_EQ(r.err.find("/terminals/"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("/terminals"));
  EXPECT_TRUE(fs::exists(dir / "m.json")) << "the machine is kept where --machine said";
}

}  // namespace
}  // namespace pigmento::terminal
