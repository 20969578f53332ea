// The machine kept between runs: where it lives, what a first run and a
// broken file give, and that saving is atomic and locked, so readers never
// see half a file however many Pigmentos save at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/terminal/machine_store.h"
#include "host/terminal/options.h"
#include "pc/emu/machine_file.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own: SetUp makes it and TearDown deletes it with whatever the
// test left in it, so no test sees another's files.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-store-XXXXXX";
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable array. The name
    // it returns lies in that local array, and assigning it to the string copies it before the
    // array goes.
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next call reads it.
  void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  std::string folder;
};

// Sets a variable, or unsets it when the value is null, for as long as the object lives; the
// destructor puts the earlier state back. Objects for the same name must therefore end in reverse
// order, as nested scopes do.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // A copy is needed: the pointer from getenv may no longer hold the old text once setenv or
    // unsetenv has run.
    if (old != nullptr) old_ = old;
    // Tells a variable that was unset from one set to the empty string, since old_ is empty for
    // both.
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
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(MachinePath, FollowsXdgStateHomeOrHome) {
  // Stays in force across the three blocks below, while each block gives XDG_STATE_HOME a value of
  // its own and restores it at its end.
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

TEST_F(TempFolder, AFirstRunStartsFromAFreshPcAndASaveCreatesTheFolders) {
  const std::string path = folder + "/a/b/machine.json";
  LoadedMachine first = load_machine(path);
  EXPECT_TRUE(first.fresh);
  EXPECT_EQ(first.warning, "");
  EXPECT_EQ(first.config.cursor_row, 2);
  EXPECT_EQ(first.config.cursor_column, 1);
  // Must be checked before the save below, which creates both missing folders, a and a/b.
  EXPECT_FALSE(fs::exists(folder + "/a")) << "loading creates nothing";

  emu::MachineConfig c;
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
  // Besides the machine file only its lock file may remain; a temporary file left by the save
  // would fail here.
  for (const auto& entry : fs::directory_iterator(folder + "/a/b"))
    EXPECT_TRUE(entry.path().filename() == "machine.json" || entry.path().filename() == "machine.json.lock")
        << "left behind: " << entry.path();
}

TEST_F(TempFolder, ABrokenFileIsKeptAsideAndTheRunGoesOnFromAFreshPc) {
  const char* broken[] = {
      "{ \"border\": ",             // cut short
      "not json at all",            //
      "{ \"border\": 1e661 }",      // a number beyond any range
      "{ \"colour\": 3 }",          // no such key
      "{ \"palette\": [1, 2] }",    // too few registers
      "",                           // empty
  };
  // Each round writes the same path again, and the comparison at the end of the round shows that
  // the .invalid file holds this round's text, not the previous one's.
  for (const char* text : broken) {
    const std::string path = folder + "/machine.json";
    write(path, text);
    LoadedMachine loaded = load_machine(path);
    EXPECT_TRUE(loaded.fresh) << text;
    EXPECT_EQ(loaded.config.border, 0) << text;
    EXPECT_NE(loaded.warning.find(path), std::string::npos) << loaded.warning;
    EXPECT_NE(loaded.warning.find("kept as " + path + ".invalid"), std::string::npos) << loaded.warning;
    EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(fs::exists(path));
    std::ifstream aside(path + ".invalid");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text);
  }
}

TEST_F(TempFolder, AFolderThatCannotBeMadeIsReportedNotFatal) {
  // A plain file stands where a parent folder is needed, so creating the folder below it must
  // fail.
  write(folder + "/plain", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(save_machine(folder + "/plain/pigmento/machine.json", emu::MachineConfig{}, &error));
  EXPECT_NE(error.find("plain/pigmento"), std::string::npos) << error;
}

TEST_F(TempFolder, ConcurrentSavesNeverLeaveHalfAFile) {
  const std::string path = folder + "/machine.json";
  std::string error;
  // The file must exist before the writers start: the reader loop below treats a fresh machine as
  // a failure, and a missing file gives one too.
  ASSERT_TRUE(save_machine(path, emu::MachineConfig{}, &error));
  constexpr int kWriters = 4, kSaves = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    // The writers are processes, not threads, so the saves compete as those of separate runs
    // would.
    pid_t pid = fork();
    if (pid == 0) {
      emu::MachineConfig c;
      c.cells.resize(300);  // a larger file: more room to be caught half-written
      for (int i = 0; i < kSaves; ++i) {
        // Each writer has its own range of ten values: writer 2 cycles through 20 to 29, writer 3
        // through 30 to 39.
        c.border = uint8_t(w * 10 + i % 10);
        std::string e;
        if (!save_machine(path, c, &e)) _exit(1);
      }
      // _exit ends the child at once; returning from the test body would run TearDown in the child
      // and delete the folder the others still use.
      _exit(0);
    }
    children.push_back(pid);
  }
  int reads = 0;
  bool writers_running = true;
  while (writers_running) {
    LoadedMachine m = load_machine(path);
    ASSERT_FALSE(m.fresh) << "read a broken file: " << m.warning;
    // A reader that takes no lock (pigmento --headless --machine) must
    // find a whole file too: the rename makes a save atomic.
    std::ifstream raw(path);
    std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_NO_THROW(emu::parse_machine_file(text, path)) << "half a file: " << text.size() << " bytes";
    ++reads;
    writers_running = false;
    // With WNOHANG, waitpid gives 0 only while that child still runs; it gives the pid when it
    // reaps the child and -1 on later rounds. The |= does not short-circuit, so every child is
    // polled each round.
    for (pid_t pid : children) writers_running |= waitpid(pid, nullptr, WNOHANG) == 0;
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  EXPECT_GT(reads, 0);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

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
  };
  for (const Case& c : cases) {
    // parse_options takes arguments in the form main gets them, so the program's name fills the
    // first place.
    std::vector<char*> argv{const_cast<char*>("pigmento")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    Options o = parse_options(int(argv.size()), argv.data());
    EXPECT_EQ(!o.error.empty(), c.error) << o.error;
    // For a refused command line only the error counts; the other fields are not compared.
    if (c.error) continue;
    EXPECT_EQ(o.machine_file.has_value(), c.machine != nullptr);
    if (c.machine) EXPECT_EQ(*o.machine_file, c.machine);
    EXPECT_EQ(o.parameters, c.parameters);
  }
}

TEST(HostOptions, TheCommandTailIsCodePage437AndFitsDos) {
  std::string error;
  // The parameters are joined by one blank, and the two UTF-8 bytes C3 89 become the single byte
  // 90h.
  EXPECT_EQ(command_tail({"R5", "$T\xc3\x89ST.BAT"}, &error), "R5 $T\x90ST.BAT");
  EXPECT_EQ(error, "");
  command_tail({"$\xe2\x82\xac.BAT"}, &error);  // the euro sign
  EXPECT_NE(error, "");
  error.clear();
  // 127 characters are one more than the limit of 126 that the message has to name.
  command_tail({std::string(127, 'A')}, &error);
  EXPECT_NE(error.find("126"), std::string::npos) << error;
  // A settings file's line run by sh: the last word ends in a carriage
  // return, which the program takes for a separator.
  error.clear();
  EXPECT_EQ(command_tail({"R05", "P000\r"}, &error), "R05 P000\r");
  EXPECT_TRUE(tail_has_parameters("R05 P000\r"));
  // Blanks and carriage returns alone do not count as parameters.
  EXPECT_FALSE(tail_has_parameters(" \r"));
  EXPECT_FALSE(tail_has_parameters(""));
}

}  // namespace
}  // namespace pigmento::terminal
