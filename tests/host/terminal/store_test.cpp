// The machine kept between runs: where it lives, what a first run and a
// broken file give, and that saving is atomic and locked, so readers never
// see half a file however many Pigmentos save at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/terminal/machine_store.h"
#include "host/terminal/options.h"
#include "pc/emu/machine_file.h"
#include "support/unwrapped.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;

// Each test runs on a new object of this fixture, so each has a folder of its own. What it leaves
// there goes with the folder in TearDown, and tests may run at the same time without sharing a
// machine file or its lock.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a pointer to a literal, because mkdtemp puts the name it chose in
    // place of the X's.
    char pattern[] = "/tmp/pigmento-store-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The text goes out byte for byte, a NUL included, since the string's length decides and not a
  // terminator. The folder must already be there, as an ofstream makes none.
  void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // A file that cannot be opened reads as an empty string, so a test that must tell missing from
  // empty has to ask fs::exists as well.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string folder;
};

// Sets a variable for one scope, or unsets it when value is nullptr, and puts the old state back
// at the end. Nested objects undo themselves in reverse order. The name is kept as a pointer, so
// it must outlive the object, as a literal does.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Copied before setenv runs below, because the text getenv points at may change or go once the
    // variable is set again.
    if (old != nullptr) old_ = old;
    // Tells a variable that was unset from one that was set to an empty text: old_ is empty in
    // both cases, but only the second is to be set again.
    had_ = old != nullptr;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvironmentVariable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(MachinePath, FollowsXdgStateHomeOrHome) {
  EnvironmentVariable home("HOME", "/home/ada");
  {
    EnvironmentVariable state("XDG_STATE_HOME", "/var/state");
    EXPECT_EQ(default_machine_path(), "/var/state/pigmento/machine.json");
  }
  {
    EnvironmentVariable state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(default_machine_path(), "/home/ada/.local/state/pigmento/machine.json");
  }
  {
    EnvironmentVariable state("XDG_STATE_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(default_machine_path(), "/home/ada/.local/state/pigmento/machine.json");
  }
}

TEST(MachinePath, WithoutHomeTheUsersOwnHomeFolder) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // The path is built at once, because getpwuid may hand out static storage that a later call,
  // perhaps by the code under test, writes over.
  const std::string expected = std::string(user->pw_dir) + "/.local/state/pigmento/machine.json";
  EnvironmentVariable state("XDG_STATE_HOME", nullptr);
  // An unset, an empty and a relative HOME must all lead to the folder in the user database. The
  // cast gives the list one element type; a bare nullptr beside string literals would not compile
  // here.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
    EnvironmentVariable unset("HOME", home);
    EXPECT_EQ(default_machine_path(), expected) << (home ? home : "HOME unset");
  }
}

TEST_F(TempFolder, AFirstRunStartsFromAFreshPcAndASaveCreatesTheFolders) {
  const std::string path = folder + "/a/b/machine.json";
  LoadedMachine first = load_machine(path);
  EXPECT_TRUE(first.fresh);
  EXPECT_EQ(first.warning, "");
  EXPECT_EQ(first.config.cursor_row, 2);
  EXPECT_EQ(first.config.cursor_column, 1);
  // This must be asked before the save below, which makes both folders, a and b.
  EXPECT_FALSE(fs::exists(folder + "/a")) << "loading creates nothing";

  emu::MachineConfig c;
  // A fresh PC has border 0, so reading 33 back shows that the value came through the file and not
  // from the defaults.
  c.border = 33;
  c.palette[3] = 60;
  c.blink = false;
  c.palette_loading = false;
  c.attribute = 0x1E;
  std::string error;
  ASSERT_TRUE(save_machine(path, c, &error)) << error;
  LoadedMachine again = load_machine(path);
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(again.config.border, 33);
  EXPECT_EQ(again.config.palette[3], 60);
  EXPECT_FALSE(again.config.blink);
  EXPECT_FALSE(again.config.palette_loading);
  EXPECT_EQ(again.config.attribute, 0x1E);
  for (const auto& entry : fs::directory_iterator(folder + "/a/b"))
    EXPECT_TRUE(entry.path().filename() == "machine.json" || entry.path().filename() == "machine.json.lock")
        << "left behind: " << entry.path();
}

TEST_F(TempFolder, ABrokenFileIsKeptAsideAndTheRunGoesOnFromAFreshPc) {
  using namespace std::string_literals;
  // The s suffix on the last text matters: without it the string would end at the NUL, leaving a
  // complete JSON object and nothing broken to test.
  const std::string broken[] = {
      "{ \"border\": ",             // cut short
      "not json at all",            //
      "{ \"border\": 1e661 }",      // a number beyond any range
      "{ \"colour\": 3 }",          // no such key
      "{ \"palette\": [1, 2] }",    // too few registers
      "",                           // empty
      "{\"palette\": " + std::string(50000, '[') + std::string(50000, ']') + "}",  // nested past any use
      "{\"border\": 1}\0garbage"s,  // a NUL and what follows
  };
  const std::string path = folder + "/machine.json";
  std::set<std::string> kept_as;
  // The rounds follow each other so fast that several files can fall in the same second. Date and
  // time alone would then give equal names, and the -N in the name has to keep them apart.
  for (const std::string& text : broken) {
    write(path, text);
    LoadedMachine loaded = load_machine(path);
    EXPECT_TRUE(loaded.fresh) << text.substr(0, 40);
    // Broken contents give a warning and a fresh machine. A refusal, which stops the run, is for a
    // file that cannot be got at, as the tests further down check.
    EXPECT_EQ(loaded.refusal, "");
    EXPECT_EQ(loaded.config.border, 0) << text.substr(0, 40);
    EXPECT_NE(loaded.warning.find(path), std::string::npos) << loaded.warning;
    EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(fs::exists(path));
    // "kept as FILE.<date>-<time>[-N].invalid, starting ..."
    const size_t at = loaded.warning.find("kept as " + path + ".");
    ASSERT_NE(at, std::string::npos) << loaded.warning;
    // "kept as " has 8 characters, so the name starts at at + 8 and runs to the next ", ". With at
    // = 20 and the comma at 90 the name is the 90 - 20 - 8 = 62 characters from 28 on.
    const std::string aside = loaded.warning.substr(at + 8, loaded.warning.find(", ", at) - at - 8);
    EXPECT_EQ(aside.substr(aside.size() - 8), ".invalid") << aside;
    EXPECT_TRUE(kept_as.insert(aside).second) << "a second bad file took the first one's place: " << aside;
    EXPECT_EQ(read(aside), text) << aside;
  }
  // Asked again after the last round, since a later load could have renamed its file over one that
  // was there when its own round looked.
  for (const std::string& aside : kept_as) EXPECT_TRUE(fs::exists(aside)) << "lost: " << aside;
}

// What stands at the machine file's name and is no regular file is never
// read, renamed or replaced: the run is refused and it stays as it was.
TEST_F(TempFolder, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
  const std::string fifo = folder + "/fifo.json", zero = folder + "/zero.json", dir = folder + "/dir.json",
                    device = folder + "/device.json";
  // Each of these would harm a load that simply opened and read it: a FIFO without a writer
  // blocks, and /dev/zero never ends.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  fs::create_directory(dir);
  std::vector<std::string> places = {fifo, zero, dir};
  // Making a device node usually needs privileges, so this case joins the list only where the call
  // succeeds. On Linux, character device 1, 3 is the null device.
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) places.push_back(device);  // where allowed
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    // symlink_status looks at the link itself. For zero.json it gives a symbolic link, where
    // status would give the character device behind it and miss that the link had been replaced.
    const fs::file_status before = fs::symlink_status(place);
    LoadedMachine loaded = load_machine(place);
    EXPECT_NE(loaded.refusal.find(place + ": is a"), std::string::npos) << loaded.refusal;
    EXPECT_NE(loaded.refusal.find("not a regular file"), std::string::npos) << loaded.refusal;
    std::string error;
    EXPECT_FALSE(save_machine(place, emu::MachineConfig{}, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(fs::symlink_status(place).type(), before.type()) << "left as it was";
    EXPECT_FALSE(fs::exists(place + ".lock")) << "no lock made beside it on loading";
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".invalid"), std::string::npos) << "moved aside: " << entry.path();
}

// The lock is a regular file of its own, opened without following a link;
// a lock that cannot be taken stops the run, with a reason, after saying
// that it waits.
TEST_F(TempFolder, WithoutTheLockNothingIsReadOrSaved) {
  const std::string path = folder + "/machine.json", lock = path + ".lock";
  std::string error;
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error)) << error;
  int notices[2];
  // Non-blocking, so that the read further down returns at once when nothing was said; its -1 then
  // counts as an empty text and the check fails instead of hanging.
  ASSERT_EQ(pipe2(notices, O_NONBLOCK), 0);
  // No delay before the notice and a short limit: the case with a held lock must both say that it
  // waits and give up, and do so within a quick test.
  const LockWait brief{std::chrono::milliseconds(0), std::chrono::milliseconds(50), notices[1]};
  const struct {
    const char* name;
    std::function<void()> plant;
    const char* says;
  } cases[] = {
      {"a link to a file it would create", [&] { fs::create_symlink(folder + "/planted", lock); },
       "it is a symbolic link"},
      {"a folder", [&] { fs::create_directory(lock); }, "the lock cannot be opened: Is a directory"},
      {"held by another process", [] {}, "gave up waiting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lock);
    c.plant();
    // For the link O_NOFOLLOW makes this fail, and for the folder the wish to write does, so
    // holder is -1 in both. In the last case O_CREAT makes the lock file anew, since the loop has
    // just removed it.
    const int holder = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);  // fails for the others
    // flock belongs to the open file, not to the process. A lock taken through this handle
    // therefore blocks the store's own open of the same file, and no second process is needed to
    // play the holder.
    if (holder >= 0) { ASSERT_EQ(flock(holder, LOCK_EX), 0); }
    LoadedMachine loaded = load_machine(path, brief);
    EXPECT_NE(loaded.refusal.find(lock), std::string::npos) << loaded.refusal;
    EXPECT_NE(loaded.refusal.find(c.says), std::string::npos) << loaded.refusal;
    EXPECT_FALSE(save_machine(path, emu::MachineConfig{}, &error, brief));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The link points at a name that does not exist. Opening it with O_CREAT and following it
    // would create that file, which is how a followed link would show.
    EXPECT_FALSE(fs::exists(folder + "/planted")) << "the link was followed";
    if (holder >= 0) {
      char said[512];
      // The :: is needed, because the fixture's own read hides the system call inside a test.
      const ssize_t n = ::read(notices[0], said, sizeof said);
      EXPECT_NE(pigmento::test::unwrapped(std::string(said, size_t(n > 0 ? n : 0)))
                    .find("waiting for another process to let go of " + lock),
                std::string::npos);
      close(holder);
    }
  }
  close(notices[0]);
  close(notices[1]);
  fs::remove_all(lock);
  // Not fresh means that the file from the first save was found and read, after three rounds of
  // refused loads and saves.
  EXPECT_FALSE(load_machine(path).fresh) << "the file was left as it was";
}

// A lock held for a while is waited for: the wait is said, and the run goes
// on once the other lets go (here: as soon as it hears that someone waits).
TEST_F(TempFolder, AHeldLockIsWaitedForAndSaidSo) {
  const std::string path = folder + "/machine.json", lock = path + ".lock";
  emu::MachineConfig c;
  c.border = 21;
  std::string error;
  ASSERT_TRUE(save_machine(path, c, &error)) << error;
  int notices[2];
  ASSERT_EQ(pipe(notices), 0);
  const int holder = open(lock.c_str(), O_RDWR);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::string heard;
  // The thread sleeps in read until the load writes its notice, and only then closes the one
  // handle that holds the lock, which releases it. The order is thus fixed without any sleep: the
  // load must have met the held lock and said so before it can get it.
  std::thread other([&] {
    char said[512];
    const ssize_t n = ::read(notices[0], said, sizeof said);
    heard.assign(said, size_t(n > 0 ? n : 0));
    close(holder);
  });
  // The limit of an hour keeps a slow machine from giving up early. It also means that a load
  // which waited without a word would hang here, as the thread would never let go.
  const LoadedMachine loaded =
      load_machine(path, LockWait{std::chrono::milliseconds(0), std::chrono::hours(1), notices[1]});
  // The join comes before heard is looked at, since the thread writes it, and before the pipe it
  // reads from is closed.
  other.join();
  close(notices[0]);
  close(notices[1]);
  EXPECT_EQ(loaded.refusal, "");
  EXPECT_EQ(loaded.config.border, 21);
  EXPECT_EQ(pigmento::test::unwrapped(heard), "pigmento: waiting for another process to let go of " + lock + "\n");
}

// A file that the system will not give now is no bad file: it stays where
// it is, and the run does not go on without it.
TEST_F(TempFolder, AFileThatCannotBeReadNowIsLeftWhereItIs) {
  const std::string path = folder + "/machine.json";
  // The first case leaves the good file in place and takes away handles; the other two put a link
  // at path. /proc/self/mem passes for a regular file, but reading it from offset 0 fails, as
  // nothing is mapped at that address.
  const struct {
    const char* name;
    std::function<void()> plant;  // makes `path` unreadable
    rlim_t spare_handles;         // file handles the load may open; 0: as many as it likes
    const char* says;
  } cases[] = {
      {"no file handle left for it", [] {}, 1, "Too many open files"},
      {"links in a loop",
       [&] {
         // path leads to .a, .a to .b and .b back to .a, so following the links never arrives at a
         // file.
         fs::create_symlink(path + ".b", path + ".a");
         fs::create_symlink(path + ".a", path + ".b");
         fs::create_symlink(path + ".a", path);
       },
       0, "Too many levels of symbolic links"},
      {"an I/O error", [&] { fs::create_symlink("/proc/self/mem", path); }, 0, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
    if (c.spare_handles > 0) continue;  // the sanitizers' own checks need file handles
#endif
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    emu::MachineConfig good;
    good.border = 12;
    std::string error;
    ASSERT_TRUE(save_machine(path, good, &error)) << error;
    // create_symlink fails on a name that exists, so the saved file makes room for the link. The
    // case with few handles keeps it, to be read again at the end of the round.
    if (c.spare_handles == 0) fs::remove(path);
    c.plant();
    const auto before = fs::symlink_status(path).type();
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // The load runs in a child, because the lowered limit would otherwise stay with the whole test
    // program. The child sends back "refusal|warning" through the pipe.
    const pid_t pid = fork();
    if (pid == 0) {
      if (c.spare_handles > 0) {
        // open gives the lowest free number, and the limit is one above the highest number
        // allowed. With next = 7 and one spare handle the limit is 8, so 7 is the only number the
        // load can still get.
        const int next = open("/dev/null", O_RDONLY);
        close(next);
        const rlimit limit{rlim_t(next) + c.spare_handles, rlim_t(next) + c.spare_handles};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      const LoadedMachine loaded = load_machine(path);
      const std::string said = loaded.refusal + "|" + loaded.warning;
      (void)!::write(pipe_fds[1], said.data(), said.size());
      // _exit and not a return: the child must not run on as a second copy of the test, whose
      // TearDown would delete the folder under the parent.
      _exit(0);
    }
    // The loop below ends when no write end is open any more. With the parent's own copy left open
    // it would wait for ever after the child had gone.
    close(pipe_fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(pipe_fds[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // The text ends in the separator only when the warning after it is empty.
    EXPECT_EQ(said.back(), '|') << "refused, no warning: " << said;
    EXPECT_EQ(fs::symlink_status(path).type(), before) << "left where it is";
    if (c.spare_handles > 0) { EXPECT_EQ(load_machine(path).config.border, 12) << "the good file is still good"; }
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().string().find(".invalid"), std::string::npos) << "moved aside: " << entry.path();
  }
}

// Only the temporaries whose writer is gone are removed: a live process's
// (another run's save in the middle) is never touched.
TEST_F(TempFolder, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
  const std::string path = folder + "/machine.json";
  // Gives the number of a process that has ended. The waitpid matters: until its parent has
  // collected it, an ended child still holds its number and would look alive to a check by pid.
  const auto gone_pid = [] {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return std::to_string(pid);
  };
  // The parent stands for another running process: it is not this one, and it normally lives as
  // long as the test does.
  const std::string live = "machine.json.tmp" + std::to_string(getppid());
  for (const std::string& name : {"machine.json.tmp" + gone_pid(), "machine.json.tmp" + gone_pid(), live,
                                  std::string("machine.json.tmpX"), std::string("other.json.tmp5")})
    write(folder + "/" + name, "{");
  write(folder + "/outside", "not to be touched");
  // A link where this process's own temporary file goes: removed, not followed.
  fs::create_symlink(folder + "/outside", path + ".tmp" + std::to_string(getpid()));
  std::string error;
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error)) << error;
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
  // The whole set is compared, so too much removed shows as well as too little. Gone are the two
  // files of ended processes and the link under this process's own number. The name ending in X
  // carries no number, and other.json.tmp5 belongs to another file, so both stay.
  EXPECT_EQ(left, (std::set<std::string>{"machine.json", "machine.json.lock", live, "machine.json.tmpX",
                                         "other.json.tmp5", "outside"}));
  EXPECT_EQ(read(folder + "/outside"), "not to be touched");
}

TEST(MachineStore, AnEmptyNameIsRefused) {
  // An empty name plus ".lock" is ".lock" in the current folder. One left from elsewhere would
  // make the last check fail for no fault of the store.
  fs::remove(".lock");
  EXPECT_NE(load_machine("").refusal, "");
  std::string error;
  EXPECT_FALSE(save_machine("", emu::MachineConfig{}, &error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(fs::exists(".lock"));
}

TEST_F(TempFolder, AFolderThatCannotBeMadeIsReportedNotFatal) {
  // A regular file stands where a folder is needed, so the folders below it cannot be made,
  // whoever runs the test.
  write(folder + "/plain", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(save_machine(folder + "/plain/pigmento/machine.json", emu::MachineConfig{}, &error));
  EXPECT_NE(error.find("plain/pigmento"), std::string::npos) << error;
}

TEST_F(TempFolder, ConcurrentSavesNeverLeaveHalfAFile) {
  const std::string path = folder + "/machine.json";
  std::string error;
  // The file must exist before the reader starts: a missing file also loads as fresh, and the loop
  // below takes fresh for broken.
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error));
  constexpr int kWriters = 4, kSaves = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      emu::MachineConfig c;
      c.cells.resize(300);  // a larger file: more room to be caught half-written
      for (int i = 0; i < kSaves; ++i) {
        // Each writer has its own ten values and changes the border at every save: writer 3 goes
        // from 30 to 39 and starts again, ending with 34 at i = 24.
        c.border = uint8_t(w * 10 + i % 10);
        std::string e;
        if (!save_machine(path, c, &e)) _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  int reads = 0;
  bool writers_running = true;
  // At least one round runs even if the writers are already done, so reads ends above 0.
  while (writers_running) {
    LoadedMachine m = load_machine(path);
    ASSERT_FALSE(m.fresh) << "read a broken file: " << m.warning;
    // A reader that takes no lock (pigmento --headless --machine) must
    // find a whole file too: the rename makes a save atomic.
    std::ifstream raw(path);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named text.
    std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_NO_THROW(emu::parse_machine_file(text, path)) << "half a file: " << text.size() << " bytes";
    ++reads;
    writers_running = false;
    // waitpid gives 0 only while the child still runs; once collected it gives the pid, and -1 on
    // later calls. |= does not stop at the first true value, so every child is asked in each
    // round.
    for (pid_t pid : children) writers_running |= waitpid(pid, nullptr, WNOHANG) == 0;
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  EXPECT_GT(reads, 0);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

// A machine file that is a symbolic link (the default one, or --machine
// LINK) stays a link: the save writes through to the file it names, by a
// rename there. A replaced file keeps its mode; one whose mode gives no
// writing is not replaced, and the save says why.
TEST_F(TempFolder, ASaveWritesThroughLinksAndKeepsTheFilesMode) {
  const std::string path = folder + "/machine.json", real = folder + "/kept/real.json";
  const struct {
    const char* what;
    std::function<void()> plant;  // what stands at `path` before the save
    // perms::none marks the case where no file exists yet: there is no mode to set before the save
    // and none to compare after it.
    fs::perms mode;               // of `real` before, and after when saved
    bool saved;
  } cases[] = {
      {"a link to a file", [&] { write(real, "{}"), fs::create_symlink(real, path); }, fs::perms(0640), true},
      {"a relative link", [&] { write(real, "{}"), fs::create_symlink("kept/real.json", path); }, fs::perms(0600),
       true},
      {"a link to a link",
       [&] {
         write(real, "{}");
         fs::create_symlink(real, folder + "/middle");
         fs::create_symlink(folder + "/middle", path);
       },
       fs::perms(0644), true},
      {"a link to a name not there yet", [&] { fs::create_symlink(real, path); }, fs::perms::none, true},
      {"a read-only file behind a link", [&] { write(real, "{}"), fs::create_symlink(real, path); }, fs::perms(0444),
       false},
      {"a read-only file", [&] { write(path, "{}"); }, fs::perms(0444), false},
      {"a file of mode 0604", [&] { write(path, "{}"); }, fs::perms(0604), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    fs::create_directories(folder + "/kept");
    c.plant();
    // Found out before the save, while path is still as planted. file is where the bytes should
    // end up, and file == real then records that path was a link.
    const std::string file = fs::is_symlink(path) ? real : path;
    // Set after planting, because a file of mode 0444 could not be relied on to take the "{}"
    // written into it.
    if (c.mode != fs::perms::none) fs::permissions(file, c.mode);
    emu::MachineConfig config;
    config.border = 21;
    std::string error;
    EXPECT_EQ(save_machine(path, config, &error), c.saved) << error;
    EXPECT_EQ(fs::is_symlink(path), file == real) << "the link stays a link";
    if (c.saved) {
      EXPECT_EQ(emu::load_machine_file(path).border, 21);
      if (c.mode != fs::perms::none) { EXPECT_EQ(fs::status(file).permissions(), c.mode); }
    } else {
      // The message must name the file the link leads to, since that is the one whose mode stands
      // in the way.
      EXPECT_NE(error.find(file + " may not be written (mode 0444)"), std::string::npos) << error;
      EXPECT_EQ(read(file), "{}") << "not replaced";
    }
    // A rename works only within one file system, so the temporary file for a linked machine
    // belongs in kept, beside the real file, and leftovers would be found there.
    for (const auto& entry : fs::directory_iterator(folder + "/kept"))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
  }
}

// No run holds the lock between its load and its save: two runs load at
// once, and each save merges what the other saved meanwhile, without a
// word (only the chart says what it combined).
TEST_F(TempFolder, NoRunHoldsTheLockBetweenItsLoadAndItsSave) {
  const std::string path = folder + "/machine.json", lock = path + ".lock";
  const LockWait brief{std::chrono::milliseconds(1000), std::chrono::milliseconds(30), 2};
  for (const bool first_run : {true, false}) {
    SCOPED_TRACE(first_run ? "no file yet" : "a file");
    fs::remove(path);
    std::string error;
    if (!first_run) { ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error)) << error; }
    LoadedMachine one = load_machine(path, brief, LoadFor::CommandLine);
    // Loaded while the first run is still under way. If that run kept the lock, this load would be
    // refused once its short wait was over.
    LoadedMachine two = load_machine(path, brief, LoadFor::CommandLine);
    ASSERT_EQ(one.refusal + two.refusal, "");
    if (!first_run) {
      const int other = open(lock.c_str(), O_RDWR);
      EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is free while both run";
      close(other);
    }
    emu::MachineConfig next = one.config;
    next.border = 33;
    SaveOutcome saved = save_machine(path, one, next, brief);
    EXPECT_TRUE(saved.saved) << saved.error;
    // two was loaded before the first save, so its border is still 0 while the file says 33.
    // Written out whole, it would undo the 33. The save has to compare next with what two loaded,
    // find only palette[0] changed, and put that on top of the file.
    next = two.config;
    next.palette[0] = 63;
    saved = save_machine(path, two, next, brief);
    EXPECT_TRUE(saved.saved) << saved.error;
    EXPECT_EQ(saved.notice, "");
    const emu::MachineConfig now = emu::load_machine_file(path);
    EXPECT_EQ(now.border, 33);
    EXPECT_EQ(now.palette[0], 63);
  }
}

// A save that changes nothing (the clock aside) writes nothing: the file
// keeps its inode and time, and no lock is made.
TEST_F(TempFolder, ASaveThatChangesNothingWritesNothing) {
  const std::string path = folder + "/machine.json";
  std::string error;
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error)) << error;
  fs::remove(path + ".lock");
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  LoadedMachine loaded = load_machine(path, {}, LoadFor::CommandLine);
  // The load may have made a lock file of its own; with it gone, one found at the end can only
  // come from the save.
  fs::remove(path + ".lock");
  emu::MachineConfig next = loaded.config;
  // One second on the clock, as passes in any run. It must not count as a change, or each run
  // would rewrite the file.
  next.time_hundredths += 100;
  EXPECT_TRUE(save_machine(path, loaded, next).saved);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // A save by rename gives the file a new inode, and a write in place gives it a new time, so the
  // two checks together catch either way of writing.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_FALSE(fs::exists(path + ".lock"));
}

// The same at the store: the chart loads, another run saves, the chart saves.
TEST_F(TempFolder, TheChartSavesOverTheLatestFile) {
  const std::string path = folder + "/machine.json";
  std::string error;
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error)) << error;
  LoadedMachine chart = load_machine(path);
  LoadedMachine other = load_machine(path, {}, LoadFor::CommandLine);
  emu::MachineConfig changed = other.config;
  changed.border = 5;
  ASSERT_TRUE(save_machine(path, other, changed).saved);
  emu::MachineConfig next = chart.config;
  next.palette[0] = 63;
  const SaveOutcome saved = save_machine(path, chart, next);
  EXPECT_TRUE(saved.saved) << saved.error;
  // The command-line run above merged in silence, but the chart has to name the settings that
  // another run changed since it loaded.
  EXPECT_NE(saved.notice.find("its changes to border are kept"), std::string::npos) << saved.notice;
  const emu::MachineConfig now = emu::load_machine_file(path);
  EXPECT_EQ(now.border, 5);
  EXPECT_EQ(now.palette[0], 63);
}

// The first word that is no host option, or a "--", which is itself dropped, ends the host's part.
// So --help after R33 and --machine after "--" reach the program untouched, while an unknown
// option before that point is an error.
TEST(HostOptions, HostOptionsComeFirstAndTheRestIsTheProgramsOwn) {
  struct Case {
    std::vector<const char*> args;
    const char* machine;  // nullptr: none
    std::vector<std::string> parameters;
    bool error;
  } cases[] = {
      {{"BO"}, nullptr, {"BO"}, false},
      {{"--machine", "m.json", "HI", "!0"}, "m.json", {"HI", "!0"}, false},
      {{"--machine=m.json"}, "m.json", {}, false},
      {{"--", "--machine", "x"}, nullptr, {"--machine", "x"}, false},
      {{"R33", "--help"}, nullptr, {"R33", "--help"}, false},
      {{"--machine"}, nullptr, {}, true},
      {{"--colour"}, nullptr, {}, true},
      {{"--machine", "a", "--machine", "b"}, nullptr, {}, true},  // as headless: given twice
      {{"--machine=a", "--machine", "b", "BO"}, nullptr, {}, true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("pigmento")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    Options o = parse_options(int(argv.size()), argv.data());
    EXPECT_EQ(!o.error.empty(), c.error) << o.error;
    // After an error only the message counts; what the other fields then hold is left open.
    if (c.error) continue;
    EXPECT_EQ(o.machine_file.has_value(), c.machine != nullptr);
    if (c.machine) { EXPECT_EQ(*o.machine_file, c.machine); }
    EXPECT_EQ(o.parameters, c.parameters);
  }
}

}  // namespace
}  // namespace pigmento::terminal
