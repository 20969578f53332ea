// Every kind of message the Linux command gives, from both hosts, caused
// as a user causes it: each fits 80 columns (wrapped at blanks, in a
// folder whose names make the paths long), has no control byte of its own
// (an escape byte the user typed comes back as \x1B), and says what it is
// for. Inside a terminal narrower than 80 columns the lines follow its
// width (end_to_end_test.cpp, the narrow terminal's refusal).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/unwrapped.h"
#include "test_files.h"
#include "tmux_session.h"

namespace pigmento::terminal {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_command;
using testing::shell_quote;

size_t columns_of(const std::string& line) {
  size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

class HostMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pigmento-messages-XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/a-folder-whose-name-is-long-enough/to-make-every-path-in-a-message-wrap";
    fs::create_directories(dir + "/state");
  }
  void TearDown() override { fs::remove_all(fs::path(dir).parent_path().parent_path()); }
  std::string dir;
};

TEST_F(HostMessages, EachFitsEightyColumnsWithNoControlByteAndSaysItsPart) {
  struct Case {
    const char* what;
    const char* args;  // sh words after the binary; $D is the folder
    const char* says;  // in the message, its lines joined
  } const kCases[] = {
      {"the chart with no terminal", "", "the colour chart needs a terminal (standard input and output)"},
      {"an unknown option with an escape byte", "\"$(printf -- '--x\\033[31m')\"", "unknown option --x\\x1B[31m"},
      {"--machine without its file", "--machine", "--machine needs a file name"},
      {"--machine twice", "--machine a --machine b BO", "--machine is given twice"},
      {"--reapply with parameters", "--reapply BO", "--reapply takes no parameters"},
      {"a machine file that is a folder", "--machine \"$D\" BO", "not a regular file"},
      {"a broken machine file", "--machine \"$D/broken.json\" R5", "; kept as"},
      {"an invalid parameter", "R5 XX", "pigmento: invalid parameter 'XX'"},
      {"a save that fails", "'$NODIR\\X.BAT'", "pigmento: the save"},
      {"a command tail too long", "P1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 P1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 "
                                  "P1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 P1,2,3,4,5,6,7",
       "DOS takes at most"},
      {"a character outside code page 437", "\"$(printf 'B\\343\\201\\202')\"", "outside code page 437"},
      {"a headless option unknown", "--headless --bogus", "unknown host option --bogus"},
      {"a headless script's unknown key", "--headless --keys 'key Nope'", "unknown key name"},
      {"a headless machine file broken", "--headless --machine \"$D/broken.json\" BO", "broken.json:1"},
      {"a headless report that cannot be written", "--headless --report \"$D/no/such/folder/report.json\" BO",
       "the report cannot be written"},
      {"a headless screenshot that cannot be written", "--headless --screenshot \"$D/no/such/folder/shot.png\" BO",
       "shot.png"},
  };
  for (const Case& c : kCases) {
    std::ofstream(dir + "/broken.json") << "{ \"border\": 7,";  // a run that keeps it aside replaces it
    const std::string command = "cd " + shell_quote(dir) + " && D=" + shell_quote(dir) + "; XDG_STATE_HOME=" +
                                shell_quote(dir + "/state") + " " + shell_quote(PIGMENTO_BINARY) + " " + c.args +
                                " > out 2> err < /dev/null";
    std::system(command.c_str());
    const std::string err = read_file(dir + "/err");
    EXPECT_NE(pigmento::test::unwrapped(err).find(c.says), std::string::npos) << c.what << ":\n" << err;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(columns_of(line), 80u) << c.what << ": " << line;
      for (unsigned char b : line) EXPECT_FALSE(b < 0x20 || b == 0x7F) << c.what << ": a control byte in " << line;
    }
  }
}

TEST_F(HostMessages, TheHelpAndVersionFitToo) {
  struct Case {
    const char* what;
    std::string command;
    const char* file;  // which output holds it
    const char* says;
  } const kCases[] = {
      {"--help", shell_quote(PIGMENTO_BINARY) + " --help", "out", "--reapply"},
      {"--version", shell_quote(PIGMENTO_BINARY) + " --version", "out", "pigmento"},
  };
  for (const Case& c : kCases) {
    std::system(("cd " + shell_quote(dir) + " && " + c.command + " > out 2> err < /dev/null").c_str());
    const std::string said = read_file(dir + "/" + c.file);
    EXPECT_NE(pigmento::test::unwrapped(said).find(c.says), std::string::npos) << c.what << ":\n" << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(columns_of(line), 80u) << c.what << ": " << line;
  }
}

}  // namespace
}  // namespace pigmento::terminal
