// The one table of the lines that say how a run ended: what each host
// shows beside the program's own report, for drive C: as a Linux folder and
// as the web page's drive.
#include "front/pc/run_end.h"

#include <gtest/gtest.h>

namespace pigmento::front {
namespace {

// The path is quoted in the messages for this drive, so they name the Linux folder that stands for
// C:.
const DriveC kFolder{DriveC::Kind::kDirectory, "/home/you", false, 0};
// The last field is the drive's size in bytes: 1u << 20 is 1048576, which the full-drive message
// gives as 1024 KiB.
const DriveC kPage{DriveC::Kind::kPage, "", false, 1u << 20};

TEST(RunEndMessages, SayWhatTheProgramsOwnReportLeavesOut) {
  // Function 3Ch creates a file and DOS error 3 is "path not found". The name here has no $, while
  // the message quotes the word as typed, with it.
  const emu::Machine::DosFailure kCreateRefused{0x3C, 3, "X\\Y.BAT"};
  const emu::Machine::DosFailure kNone{};
  struct Case {
    const char* why;
    // In order: exit status, screen text, command tail, the refused DOS call and the drive. The
    // full-drive cases carry function 40h, a write, with error 0, since DOS reports a full disk by
    // a short count and not by an error code.
    EndedRun end;
    // The whole expected list, so an extra line fails as well as a missing one. In the first case
    // status 1 and the refusal on the screen lead to XYZ, the one word of the tail that is named;
    // BO and R5 are not. An orderly end gives an empty list.
    std::vector<std::string> lines;
  } const kCases[] = {
      {"a refused word, named", {1, "Ooops... Invalid Parameter! But don't worry...", "BO XYZ R5", kNone, kFolder},
       {"invalid parameter 'XYZ'"}},
      {"code page 437 back to UTF-8", {1, "Invalid Parameter!", "\x82t\x82", kNone, kPage},
       {"invalid parameter '\u00e9t\u00e9'"}},
      // A screen kept from run to run (the page's) may still show an old
      // refusal: a run that ended with another status did not refuse.
      {"an old refusal on the screen", {3, "Invalid Parameter!\nRuntime error 3 at 0000:0001.", "$X\\Y.BAT ZZ",
                                        kCreateRefused, kPage},
       {"the save '$X\\Y.BAT' failed: DOS error 3 (path not found) creating the file: the page's drive C: has one "
        "folder, its root: give a name without a folder (no \\)"}},
      {"the same save in a folder", {3, "Runtime error 3 at 0000:0001.", "$X\\Y.BAT", kCreateRefused, kFolder},
       {"the save '$X\\Y.BAT' failed: DOS error 3 (path not found) creating the file: the PC's drive C: is the "
        "current directory (/home/you), so a DOS name cannot reach another Linux folder: give a name in it (or in a "
        "folder below it, with \\ between folders), or cd to the folder first"}},
      {"a full page drive", {101, "Runtime error 101 at 0000:0001.", "$BIG.BAT", {0x40, 0, "BIG.BAT"}, kPage},
       {"the save '$BIG.BAT' was not written: the page's drive C: is full (it holds 1024 KiB of files); nothing there "
        "was changed"}},
      {"a full disk", {101, "Runtime error 101 at 0000:0001.", "$BIG.BAT", {0x40, 0, "BIG.BAT"}, kFolder},
       {"the save '$BIG.BAT' was not written: the disk of the current directory (/home/you) is full; nothing there was "
        "changed"}},
      {"another run-time error", {203, "Runtime error 203 at 0000:0001.", "R1", kNone, kFolder},
       {"the program ended with run-time error 203"}},
      {"an orderly end", {0, "", "R1 P0,1", kNone, kPage}, {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(ended_messages(c.end), c.lines) << c.why;
}

// The time limit and a signal share one line, so only the word tells them apart. The first two
// endings are the program's own and give no line here.
TEST(RunEndMessages, OneWordAndOneLineForEachEnding) {
  using End = RunOutcome::End;
  struct Case {
    End end;
    const char* word;
    const char* line;  // nullptr: none
  } const kCases[] = {
      {End::kReturned, "exit", nullptr},
      {End::kExited, "exit", nullptr},
      {End::kWaiting, "waiting", "the program waited for a key, which command-line mode does not give"},
      {End::kTimeLimit, "timeout", "the run stopped before the program ended"},
      {End::kSignal, "interrupted", "the run stopped before the program ended"},
      {End::kFailed, "failed", "the run failed: no libtickit"},
  };
  for (const Case& c : kCases) {
    RunOutcome outcome;
    outcome.end = c.end;
    // Only a failure carries an error text, and its line ends with that text.
    outcome.error = c.end == End::kFailed ? "no libtickit" : "";
    EXPECT_STREQ(end_word(c.end), c.word);
    const std::optional<std::string> line = unended_message(outcome);
    // Both sides turn a missing line into "none", so a null pointer is never compared as a string.
    // No real line reads "none", so the two cannot be confused.
    EXPECT_EQ(line.value_or("none"), c.line != nullptr ? c.line : "none") << c.word;
  }
}

}  // namespace
}  // namespace pigmento::front
