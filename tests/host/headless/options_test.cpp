// The host's options and the DOS command tail, and how the command answers
// a bad option, machine file or script: a message naming the problem on
// standard error and exit status 2, without running the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/headless/session.h"
#include "support/headless_runner.h"
#include "support/unwrapped.h"

namespace pigmento::headless {
namespace {

// A braced list at the call becomes the vector here. The program's own name is not part of it, so
// the first word given is already an option.
Options parse(std::vector<std::string> args) { return parse_options(args); }

TEST(HostOptions, EveryOptionAndTheProgramsParameters) {
  // HI has to stand before --x: a word with -- in front of it that comes earlier is read as a host
  // option, and an unknown one is refused.
  const Options o = parse({"--headless", "--machine", "m.json", "--input", "in.txt", "--report", "r.json",
                           "--screenshot", "s.png", "--max-ms", "1500", "HI", "--x", "!0"});
  EXPECT_EQ(o.machine, "m.json");
  EXPECT_EQ(o.input, "in.txt");
  // keys tells "not given" from a given text, which is how a script from --input and one from
  // --keys are kept apart.
  EXPECT_FALSE(o.keys);
  EXPECT_EQ(o.report, "r.json");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.max_ms, 1500u);
  EXPECT_EQ(o.parameters, (std::vector<std::string>{"HI", "--x", "!0"}))
      << "the first word without -- starts the parameters";
}

// The first -- is dropped and what follows is taken as it stands. So --max-ms 5 lands in the
// parameters here, and the time limit keeps its default.
TEST(HostOptions, DoubleDashEndsTheHostOptions) {
  const Options o = parse({"--headless", "--keys", "key Esc", "--", "--max-ms", "5"});
  EXPECT_EQ(o.keys, "key Esc");
  EXPECT_EQ(o.max_ms, DefaultMaxMs);
  EXPECT_EQ(o.parameters, (std::vector<std::string>{"--max-ms", "5"}));
  EXPECT_TRUE(parse({"--headless"}).parameters.empty());
  // Only the first -- has a meaning to the host; the second is a parameter like any other word.
  EXPECT_EQ(parse({"--headless", "--", "--"}).parameters, (std::vector<std::string>{"--"}));
}

TEST(HostOptions, Refused) {
  struct {
    std::vector<std::string> args;
    // A part of the message, looked for anywhere in it, so the words around it may change without
    // breaking the case.
    const char* says;
  } cases[] = {
      {{"--report", "-"}, "--report - is not allowed"},
      {{"--screenshot", "-"}, "--screenshot - is not allowed"},
      {{"--machine", "-"}, "--machine - is not allowed"},
      {{"--input", "a", "--keys", "key Esc"}, "--input and --keys cannot both be given"},
      {{"--max-ms"}, "--max-ms needs a value"},
      {{"--max-ms", "ten"}, "--max-ms takes a number of milliseconds"},
      {{"--max-ms", "-5"}, "--max-ms takes a number of milliseconds"},
      {{"--max-ms", "99999999999999999"}, "--max-ms takes a number of milliseconds"},
      {{"--max-ms", "5", "--max-ms", "6"}, "--max-ms is given twice"},
      {{"--machine", "a", "--machine", "b"}, "--machine is given twice"},
      {{"--report", ""}, "--report needs a non-empty value"},
      {{"--speed", "2"}, "unknown host option --speed"},
      {{"--headless", "--headless"}, "--headless is given twice"},
      // What a message quotes of the command line, a terminal must not act on.
      {{"--\x1b[2J"}, "unknown host option --\\x1B[2J"},
      {{"--max-ms", "\x9b" "1m"}, "not \"\\x9B1m\""},
      {{"\xff\xfe"}, "parameter \"\\xFF\\xFE\" has a character outside code page 437"},
  };
  for (const auto& c : cases) {
    try {
      // Both calls belong inside the try: most cases fail as options, but a word that code page
      // 437 cannot hold, such as the bytes FF FE, is refused when the tail is built.
      command_tail(parse(c.args).parameters);
      // Reached only when nothing was thrown. It records the failure and lets the loop go on,
      // while an exception of another type would leave the loop and end the test.
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const OptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// A machine file is only read: a pipe will do, a device or folder will not.
TEST(HostCommand, MachineFileFromAPipe) {
  const struct {
    // Pasted into the script without quotes, so that bash expands <(...) into the name of a pipe.
    // The backslashes keep the JSON's double quotes through echo.
    const char* machine;  // bash, without single quotes
    int status;
    // Searched in the report and the error messages together, as both go down the same pipe. It
    // stands in single quotes on the command line, so it must not contain one.
    const char* says;
  } cases[] = {
      {"<(echo {\\\"memory\\\": 123456})", 0, "\"memory\": 123456"},
      {"<(head -c 5000000 /dev/zero)", 2, "larger than 4 MiB"},
      {"/dev/zero", 2, "/dev/zero: is a device, not a file or a pipe"},
      {"/", 2, "/: is a folder"},
  };
  for (const auto& c : cases) {
    // bash -c SCRIPT PIGMENTO TEXT: the status of pigmento x 10 + whether TEXT was not said.
    const std::string script = "\"$0\" --headless --machine " + std::string(c.machine) +
                               " --report /dev/stdout R5 2>&1 | grep -q -F -- \"$1\"; exit $((PIPESTATUS[0] * 10 + $?))";
    // std::system runs sh, but <(...) and PIPESTATUS belong to bash, hence the inner bash -c. The
    // binary arrives there as $0 and the text as $1.
    const std::string command = "bash -c '" + script + "' " + PIGMENTO_BINARY + " '" + c.says + "'";
    // One number checks both results: status 2 with the text found gives 20, and with the text
    // missing 21, because grep then returns 1.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), c.status * 10) << c.machine;
  }
}

TEST(HostCommand, ScriptFromStandardInput) {
  // The shell returns the status of a pipeline's last command, so the zero expected below is
  // pigmento's own.
  const std::string command = std::string("printf 'key Space\\nwait 1000\\n' | ") + PIGMENTO_BINARY +
                              " --headless --input - >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // Here grep comes last, so the result says whether the message was found, not how pigmento
  // ended.
  const std::string bad = std::string("printf 'key Nope\\n' | ") + PIGMENTO_BINARY +
                          " --headless --input - 2>&1 | grep -q 'standard input:1: unknown key name'";
  EXPECT_EQ(std::system(bad.c_str()), 0);
}

// A build without the terminal host (PIGMENTO_TERMINAL=OFF) says so for a
// command line that asks for it, and runs nothing.
TEST(HostCommand, ABuildWithoutTheTerminalHostSaysSo) {
  if (PIGMENTO_TEST_WITH_TERMINAL) GTEST_SKIP() << "this build has the terminal host";
  // bash -c SCRIPT PIGMENTO: the status of pigmento x 10 + whether the line was not said.
  const std::string script = "\"$0\" BO 2>&1 >/dev/null </dev/null | grep -q -F -- \"built without the terminal host\"; "
                             "exit $((PIPESTATUS[0] * 10 + $?))";
  // Standard error is sent into the pipe before standard output goes to /dev/null. In the other
  // order both would be thrown away and grep would see nothing.
  const std::string command = "bash -c '" + script + "' " + PIGMENTO_BINARY;
  // 20 is exit status 2 times ten, plus 0 for the line being found.
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 20);
}

TEST(CommandTail, ParametersJoinedWithSingleBlanksInCodePage437) {
  EXPECT_EQ(command_tail({}), "");
  EXPECT_EQ(command_tail({"HI", "!0", "R33"}), "HI !0 R33");
  EXPECT_EQ(command_tail({"a  b"}), "a  b") << "a parameter's own blanks stay";
  EXPECT_EQ(command_tail({"$\xC3\xA9T\xC3\xA9.BAT"}), "$\x82T\x82.BAT") << "é is 82h";
  // The longest tail that is accepted: 126 bytes.
  EXPECT_EQ(command_tail({std::string(126, 'x')}).size(), 126u);
  // The joining blank counts too: 63 + 1 + 63 = 127, one byte over the limit.
  EXPECT_THROW(command_tail({std::string(63, 'x'), std::string(63, 'y')}), OptionError)
      << "127 bytes do not fit the PSP";
  EXPECT_THROW(command_tail({"\xE2\x82\xAC"}), OptionError) << "€ has no byte";
  EXPECT_THROW(command_tail({"\xFF"}), OptionError) << "not UTF-8";
  EXPECT_THROW(command_tail({"a\rb"}), OptionError) << "DOS would end the tail at the carriage return";
  // A carriage return passes as the very last byte, where nothing after it can be lost; the one
  // inside a parameter above is refused.
  EXPECT_EQ(command_tail({"a", "b\r"}), "a b\r") << "a settings file's line run by sh";
}

// Through the command: exit status 2 and a message that names the problem.
struct BadRun {
  const char* name;
  std::vector<std::string> host_options;
  std::string script;
  // Empty in the cases that are not about the contents of a machine file. The messages expected
  // below name the given one machine.json.
  std::optional<nlohmann::json> machine;
  std::vector<std::string> parameters;
  const char* says;
};

TEST(HostCommand, BadOptionsFilesAndScriptsExitWithStatus2) {
  const BadRun cases[] = {
      {"unknown option", {"--colour"}, "", {}, {}, "pigmento: unknown host option --colour"},
      {"bad number", {"--max-ms", "x"}, "", {}, {}, "--max-ms takes a number"},
      {"missing machine file", {"--machine", "/nonexistent/pc.json"}, "", {}, {},
       "pigmento: /nonexistent/pc.json: cannot be read"},
      {"machine file value", {}, "", nlohmann::json{{"rows", 30}}, {}, "machine.json:2: \"rows\" must be 25 or 50"},
      {"machine disk", {}, "", nlohmann::json{{"disk", "/nonexistent/disk"}}, {},
       "machine.json:2: \"disk\": /nonexistent/disk is not a directory"},
      {"script", {}, "key Esc\nkey Nope\n", {}, {}, "input.txt:2: unknown key name \"Nope\""},
      {"inline script", {"--keys", "key Esc;click left 0 0"}, "", {}, {}, "pigmento: --keys:2: `click`"},
      {"long tail", {}, "", {}, {std::string(127, 'A')}, "DOS takes at most 126"},
      {"endless script", {"--input", "/dev/zero"}, "", {}, {}, "pigmento: /dev/zero: a script is at most 16 MiB"},
  };
  for (const BadRun& c : cases) {
    // A fresh request for each case, so no option, script or machine file carries over to the
    // next.
    pigmento::test::HeadlessRequest request;
    request.host_options = c.host_options;
    request.script = c.script;
    request.machine = c.machine;
    request.parameters = c.parameters;
    const auto run = pigmento::test::run_headless(request);
    EXPECT_EQ(run.exit_status, 2) << c.name << "\n" << run.err;
    EXPECT_NE(pigmento::test::unwrapped(run.err).find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.name << ": the program did not run";
    EXPECT_TRUE(run.report.is_null()) << c.name << ": no report";
  }
}

}  // namespace
}  // namespace pigmento::headless
