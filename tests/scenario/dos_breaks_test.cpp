// Ctrl-Break and a failing drive while the chart is up, end to end: DOS
// senses the break at its next check (the clock read of every pass with
// BREAK ON, the ANSI hand-off always) and asks about a floppy drive with
// no disk; neither may end the program with the chart's screen and
// adapter left half-way. In command-line mode DOS's own handling applies.
#include <gtest/gtest.h>

#include <string>

#include "editor_support.h"

namespace {

using namespace editor_test;

const std::string Hand = " \x1b[1D\x1b[0m";

// The chart goes on after a Ctrl-Break and ends as the user ends it, with
// the start-up mode, cursor and the adapter's settings the end gives.
TEST(DosBreaks, ACtrlBreakWhileTheChartIsUpEndsNothing) {
  struct Case {
    const char* events;
    std::string stdout_bytes;
    int border;
  } const cases[] = {
      {"key Ctrl-Break;key PgUp;key Enter", Hand + "\x1b[40;37m", 1},        // sensed at the hand-off
      {"key Ctrl-Break;wait 500;key PgUp;key Esc", "", 0},                   // BREAK ON: at a clock read
      {"key Ctrl-Break;key Alt-S;key Esc;key Ctrl-Break;key Enter", Hand + "\x1b[40;37m", 0},
  };
  for (const Case& c : cases) {
    HeadlessRun run = run_events(c.events);
    ASSERT_EQ(run.end(), "exit") << c.events << describe(run);
    EXPECT_EQ(run.exit_status, 0) << c.events;
    EXPECT_EQ(run.stdout_bytes(), c.stdout_bytes) << c.events;
    EXPECT_EQ(adapter(run).at("rows"), 25) << c.events;
    EXPECT_EQ(adapter(run).at("cursor_shape"), 0x000D) << c.events;
    EXPECT_EQ(adapter(run).at("border"), c.border) << c.events;
    EXPECT_NE(run.screen_row(3).find("Pigmento"), std::string::npos) << c.events << ": the closing notice"
                                                                     << describe(run);
  }
}

// A Ctrl-Break that DOS noted while the chart had BREAK off is taken
// before BREAK goes back ON: it must not wait for the next program (the
// next line of a batch file), which it would end at its first call.
TEST(DosBreaks, ABreakDuringTheChartIsNotLeftToTheNextProgram) {
  const char* const cases[] = {
      "wait 1000;key Ctrl-Break;wait 6000;key Esc",            // in the intro, cancelled
      "wait 6000;key Home;key Ctrl-Break;wait 300;key Esc",    // in the chart, cancelled
      "wait 6000;key Home;key Ctrl-Break;wait 300;key Enter",  // in the chart, accepted
  };
  for (const char* events : cases) {
    HeadlessRun chart = run_events(events);
    ASSERT_EQ(chart.end(), "exit") << events << describe(chart);
    EXPECT_EQ(chart.exit_status, 0) << events;
    const nlohmann::json left = chart.report.at("machine");
    EXPECT_FALSE(left.contains("break_pending")) << events << ": DOS still holds the break";

    HeadlessRequest next;
    next.parameters = {"R5"};
    next.machine = left;
    HeadlessRun after = pigmento::test::run_headless(next);
    ASSERT_EQ(after.end(), "exit") << events << describe(after);
    EXPECT_EQ(after.exit_status, 0) << events;
    EXPECT_EQ(adapter(after).at("border"), 5) << events << ": the next program ran";
  }
}

// A save onto a floppy drive with no disk: the dialogue reports it in its
// words and asks for the name again; no "Abort, Retry, Fail?" over it.
TEST(DosBreaks, ASaveToAnEmptyFloppyIsReportedByTheDialogue) {
  HeadlessRun run = run_events("key Alt-S;key Enter;key Ctrl-E;text A:\\SET;key Enter", {{"empty_drives", "A"}});
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 3, 45, 31), " ERROR! Drive Not Ready        ");
  EXPECT_EQ(run.attribute(14, 42), 0x2F) << "the file-name field is open again";
  for (int row = 1; row <= 50; ++row)
    EXPECT_EQ(run.screen_row(row).find("Abort, Retry"), std::string::npos) << row << describe(run);
  HeadlessRun next = run_events("key Alt-S;key Enter;key Ctrl-E;text A:\\SET;key Enter;key Esc;key Esc",
                                {{"empty_drives", "A"}});
  ASSERT_EQ(next.end(), "exit") << describe(next);
  EXPECT_EQ(next.exit_status, 0);
  EXPECT_EQ(adapter(next).at("rows"), 25);
}

// On the command line DOS's own question comes, and the answer decides:
// Fail is the save's failure (run-time error 152, drive not ready), Abort
// ends the program at once with DOS's status 0.
TEST(DosBreaks, OnTheCommandLineDosAsks) {
  struct Case {
    const char* key;
    int status;
    const char* report;
  } const cases[] = {{"key F", 152, "Runtime error 152 at 0000:0001."}, {"key A", 0, nullptr}};
  for (const Case& c : cases) {
    HeadlessRequest request;
    request.parameters = {"R5", "$A:\\SET.BAT", "R9"};
    request.machine = nlohmann::json::object({{"empty_drives", "A"}});
    request.script = std::string(c.key) + "\n";
    HeadlessRun run = pigmento::test::run_headless(request);
    ASSERT_EQ(run.end(), "exit") << describe(run);
    EXPECT_EQ(run.exit_status, c.status) << c.key;
    EXPECT_EQ(adapter(run).at("border"), 5) << c.key << ": applied before, nothing after";
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += run.screen_row(row) + "\n";
    EXPECT_NE(screen.find("Not ready writing drive A"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Abort, Retry, Fail?"), std::string::npos) << screen;
    if (c.report) { EXPECT_NE(screen.find(c.report), std::string::npos) << screen; }
  }
}

}  // namespace
