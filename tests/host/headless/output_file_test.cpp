// The report and the screenshot are written whole or not at all: a write
// that fails leaves what stood at the name as it was and nothing beside it,
// and a name that is no regular file (a link, /dev/null) stays what it is.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/session.h"

namespace pigmento::headless {
namespace {

namespace fs = std::filesystem;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-output-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }

  // One command-line run in a child process whose files may grow to
  // `max_file_bytes` at most (a full disk, as far as a write can tell).
  int run(const std::vector<std::string>& args, rlim_t max_file_bytes) {
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      const rlimit limit{max_file_bytes, max_file_bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::FILE* null = std::fopen("/dev/null", "w");
      _exit(run_headless(args, null, null));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string folder;
};

TEST_F(OutputFile, AFailedWriteLeavesWhatWasThereAndAGoodOneReplacesItWhole) {
  constexpr rlim_t kFull = 100, kRoomy = RLIM_INFINITY;
  const struct {
    const char* name;
    const char* option;    // --report or --screenshot
    const char* existing;  // what stands at the name first: nullptr for nothing
    bool through_link;     // the name is a symbolic link to that file
    rlim_t room;
    int status;
  } cases[] = {
      {"report over a file, disk full", "--report", "the last report", false, kFull, 2},
      {"screenshot over a file, disk full", "--screenshot", "the last picture", false, kFull, 2},
      {"screenshot, nothing there, disk full", "--screenshot", nullptr, false, kFull, 2},
      {"report through a link, disk full", "--report", "the last report", true, kFull, 2},
      {"report over a file", "--report", "the last report", false, kRoomy, 0},
      {"screenshot through a link", "--screenshot", "the last picture", true, kRoomy, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string file = folder + "/out", name = c.through_link ? folder + "/link" : file;
    if (c.existing != nullptr) {
      std::ofstream(file) << c.existing;
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    if (c.through_link) fs::create_symlink("out", name);

    EXPECT_EQ(run({c.option, name, "BO"}, c.room), c.status);

    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      ++entries;
      EXPECT_TRUE(entry.path() == file || entry.path() == name) << "left behind: " << entry.path();
    }
    if (c.through_link) { EXPECT_TRUE(fs::is_symlink(name)) << "the link stays a link"; }
    if (c.status != 0) {
      EXPECT_EQ(c.existing != nullptr, fs::exists(file));
      if (c.existing != nullptr) { EXPECT_EQ(read_all(file), c.existing) << "the old file is untouched"; }
      continue;
    }
    const std::string written = read_all(file);
    if (std::string(c.option) == "--report")
      EXPECT_EQ(written.rfind("{\n  \"end\": \"exit\"", 0), 0u) << written.substr(0, 40);
    else
      EXPECT_EQ(written.substr(1, 3), "PNG");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "a replaced file keeps its permissions";
  }
}

TEST_F(OutputFile, ANameThatIsNoRegularFileIsWrittenWhereItStands) {
  struct stat before;
  ASSERT_EQ(stat("/dev/null", &before), 0);
  EXPECT_EQ(run({"--report", "/dev/null", "--screenshot", "/dev/null", "BO"}, RLIM_INFINITY), 0);
  struct stat after;
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);

  // A pipe: the report comes through it whole.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string through = "/proc/self/fd/" + std::to_string(fds[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::FILE* null = std::fopen("/dev/null", "w");
    _exit(run_headless({"--report", through, "BO"}, null, null));
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text.rfind("{\n  \"end\": \"exit\"", 0), 0u) << text.substr(0, 40);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace pigmento::headless
