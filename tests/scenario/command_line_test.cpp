// Command lines end to end: `pigmento --headless` from start-up to its end
// on an emulated PC, checked by what it leaves: standard output, the
// adapter, the screen, written files and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_runner.h"

namespace {

using nlohmann::json;
using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;

// Runs whole command lines on an emulated PC and compares what they leave behind with tables of
// expected results. The fixture's run() splits a command tail into parameters, adds the machine
// settings and files a test asks for, starts the headless host and copies its report into an
// Outcome, which the tests then read. Every run has its own request, so no setting passes from one
// case to the next. Within a run, parameters act from left to right, and many cases depend on that
// order. The constants here are expected values shared by several tests.
const std::vector<int> BiosPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// A blank, then the ANSI sequence that moves the cursor back one column. With a driver present the
// cursor ends where it began; without one the sequence has no such effect, which is how a missing
// driver can show.
const std::string TestText = " \x1B[1D";
const std::string Reset = "\x1B[0m";
const std::string Hand = TestText + Reset;  // what each colour hand-off writes before its SGR text

const std::string InvalidLine1 = "Ooops... Invalid Parameter! But don't worry...";
// The last bytes are code page 437 characters, an arrow and a corner that draw the Enter key. They
// match because screen rows are kept as raw code page bytes, not UTF-8.
const std::string InvalidLine2 = " Type `Pigmento`, and press Enter\x11\xD9.";

// What one run left behind, from the host's report.
struct Outcome {
  // Kept whole, because some tests also need the disk directory and the written files.
  HeadlessRun host;
  // The numbers start at -1, which no test expects, so a run that gave no report can't pass by its
  // defaults.
  int status = -1;
  std::string stdout_bytes;
  std::vector<int> palette;
  int border = -1;
  bool blink = false;
  bool palette_loading = true;
  int mode = -1;
  int rows = 0;
  std::vector<std::string> screen;  // code page 437 bytes, 80 a row
  // Column first, then row, both counted from 1.
  std::pair<int, int> cursor;

  // Rows count from 1 as on the screen. at() throws for a row outside the screen, and also when a
  // run without a report left the list empty.
  const std::string& row(int r) const { return screen.at(size_t(r - 1)); }
  // Looks at one row at a time, so a text that wraps onto the next row is not found.
  bool screen_has(const std::string& s) const {
    for (const auto& line : screen)
      if (line.find(s) != std::string::npos) return true;
    return false;
  }
  // Returns a marker for an absent file, which keeps it distinct from an empty one.
  std::string file(const std::string& name) const {
    return host.has_file(name) ? host.file(name) : "<missing>";
  }
};

// Splits at blanks, and several blanks in a row give no empty word.
std::vector<std::string> words(const std::string& tail) {
  std::vector<std::string> out;
  std::string word;
  // The added blank ends the last word, which would otherwise never be stored.
  for (char ch : tail + " ") {
    if (ch == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  return out;
}

class CommandLineTest : public ::testing::Test {
 protected:
  // An empty machine object means the host's default PC. The checks on the report and on a normal
  // end are made here, so each test can go straight to its own results.
  Outcome run(const std::string& tail, const json& machine = json::object(),
          const std::vector<std::pair<std::string, std::string>>& files = {}) {
    HeadlessRequest request;
    request.parameters = words(tail);
    if (!machine.empty()) request.machine = machine;
    request.files = files;
    Outcome r;
    r.host = pigmento::test::run_headless(request);
    // EXPECT, because a gtest ASSERT returns without a value and can't be used in a function that
    // returns an Outcome. The next line makes the early return by hand, before the report is read.
    EXPECT_TRUE(r.host.report.is_object()) << tail << ": no report; stderr: " << r.host.err;
    if (!r.host.report.is_object()) return r;
    EXPECT_EQ(r.host.end(), "exit") << tail;
    const json& report = r.host.report;
    r.status = r.host.exit_status;
    // The status inside the report and that of the host process must agree.
    EXPECT_EQ(report.at("exit_status"), r.status) << tail;
    r.stdout_bytes = r.host.stdout_bytes();
    EXPECT_EQ(r.host.out, r.stdout_bytes) << tail << ": the host's standard output is DOS's";
    const json& adapter = report.at("adapter");
    r.palette = adapter.at("palette").get<std::vector<int>>();
    r.border = adapter.at("border");
    r.blink = adapter.at("blink");
    r.palette_loading = adapter.at("palette_loading");
    r.mode = adapter.at("mode");
    r.rows = adapter.at("rows");
    // cp437_row counts from 1 while the vector counts from 0, so screen[0] holds row 1.
    for (int row = 1; row <= int(report.at("screen").size()); ++row) r.screen.push_back(r.host.cp437_row(row));
    r.cursor = {report.at("cursor").at(0), report.at("cursor").at(1)};
    return r;
  }
};

// Adds only the opening of the sequence; the caller's text has to bring the closing `m`.
std::string sgr(const std::string& body) { return "\x1B[" + body; }

// The help screen's example, all four kinds of setting at once.
TEST_F(CommandLineTest, TheHelpExampleAppliesColoursBlinkBorderAndPalette) {
  const Outcome r = run("HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("47;30;1m"));
  EXPECT_FALSE(r.blink);
  EXPECT_EQ(r.border, 33);
  EXPECT_EQ(r.palette, BiosPalette);
  EXPECT_FALSE(r.palette_loading) << "disabled at start-up and left so";
  EXPECT_FALSE(r.screen_has("Ooops"));
}

// The first letter is the background and the second the foreground, counted from A = 0. ANSI
// numbers the colours in another order: B is 1, blue on the PC, but 44 in SGR. O is 14, yellow, so
// BO gives 44;33 and 1 for bright. A third letter B adds 5 for blink.
TEST_F(CommandLineTest, ColourParameters) {
  struct Case {
    const char* tail;
    std::string stdout_bytes;
  } const cases[] = {
      {"ck", Hand + sgr("42;32;1m")},  {"CK", Hand + sgr("42;32;1m")},
      {"cK", Hand + sgr("42;32;1m")},  {"CKB", Hand + sgr("42;32;5;1m")},
      {"ckb", Hand + sgr("42;32;5;1m")}, {"CKBX", Hand + sgr("42;32;1m")},  // 4 or more: no blink
      {"AH", Hand + sgr("40;37m")},    {"BO", Hand + sgr("44;33;1m")},
      {"HP", Hand + sgr("47;37;1m")},  {"AA", Hand + sgr("40;30m")},
      {"BOB CK", Hand + sgr("44;33;5;1m") + Hand + sgr("42;32;1m")},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    // Compared whole, so two colour parameters must write the full hand-off twice.
    EXPECT_EQ(r.stdout_bytes, c.stdout_bytes) << c.tail;
    EXPECT_FALSE(r.screen_has("Ooops")) << c.tail;
  }
}

// The cases include values just past each range: IA asks for background 8 where H, 7, is the last,
// CQ asks for foreground 16 where P, 15, is the last, and !2 is neither on nor off.
TEST_F(CommandLineTest, InvalidParametersGetTheMessageAndExitStatus1) {
  const char* const cases[] = {"CKX", "IA", "A1", "0A", "#A", "T",  "R",   "P",  "!",
                               "$",   "ZZ", "x",  "!2", "!",  "Q1", "CQ",  "H@", "!x1"};
  for (const char* tail : cases) {
    const Outcome r = run(tail);
    EXPECT_EQ(r.status, 1) << tail;
    // A bad parameter must be found before the hand-off writes its test text.
    EXPECT_EQ(r.stdout_bytes, "") << tail;
    // Started with the cursor on row 2: an empty line, then the two lines.
    EXPECT_EQ(r.row(3).substr(0, InvalidLine1.size()), InvalidLine1) << tail;
    EXPECT_EQ(r.row(4).substr(0, InvalidLine2.size()), InvalidLine2) << tail;
    EXPECT_EQ(r.cursor, std::make_pair(1, 5)) << tail;
  }
}

// Parameters are applied one by one and not checked in advance, so AP and R7 take effect, ZZ stops
// the run and R9 is never reached.
TEST_F(CommandLineTest, WhatCameBeforeAnInvalidParameterStaysApplied) {
  const Outcome r = run("AP R7 ZZ R9");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("40;37;1m")) << "the colours were handed over first";
  EXPECT_EQ(r.border, 7) << "nothing after the invalid parameter is looked at";
  EXPECT_TRUE(r.screen_has(InvalidLine1));
}

// The value is held as a byte: 300 gives 300 - 256 = 44, and -1 gives 255. A dollar sign means
// hexadecimal, text that is no number counts as 0, and the last of several borders wins.
TEST_F(CommandLineTest, BorderParameters) {
  struct Case {
    const char* tail;
    int border;
  } const cases[] = {{"R$3F", 63}, {"Rx", 0},  {"R300", 44}, {"R-1", 255}, {"R64", 64},
                     {"r5", 5},    {"R12 R3", 3}, {"R$ff", 255}};
  for (const Case& c : cases) {
    const Outcome r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.border, c.border) << c.tail;
    EXPECT_EQ(r.palette, BiosPalette) << c.tail;
  }
}

// A list sets all 16 registers: places that are left out, empty or not a number become 0, so P99
// alone clears the other fifteen.
TEST_F(CommandLineTest, PaletteParameters) {
  struct Case {
    const char* tail;
    std::vector<int> palette;
    int border;
  } const cases[] = {
      {"P99", {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"P1,2,3", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"P,5", {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"P$10,x,300,-1", {16, 0, 44, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"P1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},  // beyond 16: ignored
      {"R21 P7", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 21},  // with the border in force
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    // The value goes to the adapter unchanged; its palette registers keep
    // six bits (the saved line keeps all eight, see SaveWritesTheCommandLineForm).
    std::vector<int> held;
    // 99 is held as 35 and 255 as 63, while values up to 63 stay as they are.
    for (int v : c.palette) held.push_back(v & 63);
    EXPECT_EQ(r.palette, held) << c.tail;
    EXPECT_EQ(r.border, c.border) << c.tail;
  }
}

// Text after the digit is ignored, and with two switches the last one decides.
TEST_F(CommandLineTest, BlinkParameters) {
  struct Case {
    const char* tail;
    // Each single switch starts from the opposite state, so a parameter that did nothing would be
    // noticed.
    bool start_blink, blink;
  } const cases[] = {{"!0", true, false},    {"!1", false, true}, {"!0xyz", true, false},
                     {"!0 !1", true, true},  {"!1 !0", true, false}};
  for (const Case& c : cases) {
    const Outcome r = run(c.tail, {{"blink", c.start_blink}});
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.blink, c.blink) << c.tail;
  }
}

TEST_F(CommandLineTest, ResetPutsBackTheBiosColoursAndKeepsTheScreen) {
  for (const char* tail : {"TT", "Tx", "tt"}) {
    // Every setting starts away from its BIOS value, so each check proves a change. The cell puts
    // a K in column 1 of row 3, which must outlive the reset.
    const json machine = {{"palette", {63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48}},
                          {"border", 9},
                          {"blink", false},
                          {"cursor", {30, 7}},
                          {"cells", {{1, 3, 0x1E, int('K')}}}};
    const Outcome r = run(tail, machine);
    EXPECT_EQ(r.status, 0) << tail;
    EXPECT_EQ(r.palette, BiosPalette) << tail;
    EXPECT_EQ(r.border, 0) << tail;
    EXPECT_TRUE(r.blink) << tail;
    EXPECT_TRUE(r.palette_loading) << tail << ": left enabled after a reset";
    EXPECT_EQ(r.row(3)[0], 'K') << tail << ": screen contents kept";
    EXPECT_EQ(r.cursor, std::make_pair(1, 7)) << tail << ": first column of the same row";
  }
}

// Row 40 doesn't exist after the change to 25 rows, so the rule that the cursor keeps its row
// can't hold here; only the limit is checked.
TEST_F(CommandLineTest, AResetInFiftyRowsLeavesTwentyFive) {
  const Outcome r = run("TT", {{"rows", 50}, {"cursor", {1, 40}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.mode, 3);
  EXPECT_LE(r.cursor.second, 25) << "the cursor stays on the screen";
  EXPECT_EQ(r.cursor.first, 1);
}

// The border is padded to two digits and each palette value to three, so the line has a fixed
// length for borders below 100. The save takes the settings in force when its parameter is
// reached, which is why $C.BAT before R9 still writes R05.
TEST_F(CommandLineTest, SaveWritesTheCommandLineForm) {
  struct Case {
    const char* tail;
    const char* file;
    std::string line;
  } const cases[] = {
      {"$A.BAT", "A.BAT",
       "Pigmento R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
      {"R9 $B.BAT", "B.BAT",
       "Pigmento R09 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
      {"$C.BAT R9", "C.BAT",  // the border read at start-up
       "Pigmento R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
      {"P99 $D.BAT", "D.BAT",
       "Pigmento R05 P099,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000\r\n"},
      {"R200 $E", "E",  // no extension is added; three digits for 100 and more
       "Pigmento R200 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
      {"P1,2 TT $F.BAT", "F.BAT",  // after a reset: what the adapter now holds
       "Pigmento R00 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n"},
  };
  for (const Case& c : cases) {
    // The start-up border of 5 shows up as R05 wherever no border parameter or reset came before
    // the save.
    const Outcome r = run(c.tail, {{"border", 5}});
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.file(c.file), c.line) << c.tail;
  }
}

TEST_F(CommandLineTest, SaveOverwritesAnExistingFile) {
  const Outcome r = run("$TINTS.BAT", json::object(), {{"TINTS.BAT", std::string(300, 'x')}});
  EXPECT_EQ(r.status, 0);
  // The old file was longer, so any bytes left over from it would show in the size.
  EXPECT_EQ(r.file("TINTS.BAT").size(), 79u) << "77 characters and the line end";
}

// On the Linux drive a saved file is named as written, in UTF-8, and an
// existing one is found without regard to case.
TEST_F(CommandLineTest, SaveNamesTheHostFileAsWritten) {
  const std::string line =
      "Pigmento R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n";
  struct Case {
    const char* tail;
    std::vector<std::pair<std::string, std::string>> existing;
    const char* file;
    // Staying at 1 shows that an existing file was replaced and not joined by a second one in
    // other letter case.
    size_t entries;  // on the disk afterwards
  } const cases[] = {
      {"$mytints.bat", {}, "mytints.bat", 1},
      {"$MYTINTS.BAT", {{"MyTints.bat", "old"}}, "MyTints.bat", 1},
      {"$averylongname.bat", {}, "averylongname.bat", 1},
      {"$CAF\u00c9.BAT", {}, "CAF\u00c9.BAT", 1},
      {"$caf\u00e9.bat", {{"CAF\u00c9.BAT", "old"}}, "CAF\u00c9.BAT", 1},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.tail, {{"border", 5}}, c.existing);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.file(c.file), line) << c.tail;
    // A default-made directory_iterator is the end, so the distance counts the directory's
    // entries.
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(r.host.disk), {})), c.entries) << c.tail;
  }
}

// Names that would lead off the drive end the run with DOS's error, and
// nothing is written beside the disk.
TEST_F(CommandLineTest, ASaveOffTheDriveEndsWithARunTimeError) {
  // DOS has 2 for a file not found and 3 for a path not found. Here names that carry a directory
  // part give 3, and the two misshapen plain names give 2.
  struct Case {
    const char* tail;
    int status;
  } const cases[] = {
      {"$..\\X.BAT", 3}, {"$/tmp/X.BAT", 3}, {"$C:\\..\\X.BAT", 3}, {"$X.BAT.", 2}, {"$.PROFILE", 2},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.tail);
    EXPECT_EQ(r.status, c.status) << c.tail;
    EXPECT_TRUE(r.screen_has("Runtime error " + std::to_string(c.status) + " at ")) << c.tail;
    EXPECT_TRUE(std::filesystem::is_empty(r.host.disk)) << c.tail;
    // Looks one level above the disk, where a file that escaped through `..` would land. Only the
    // disk itself and the entry named host may be there.
    for (const auto& e : std::filesystem::directory_iterator(r.host.disk.parent_path()))
      EXPECT_TRUE(e.path() == r.host.disk || e.path().filename() == "host") << c.tail << ": " << e.path();
  }
  // CON is a device name in any letter case, so the line goes to the screen and no file of that
  // name appears.
  const Outcome con = run("$con");
  EXPECT_EQ(con.status, 0) << "CON is the screen";
  EXPECT_TRUE(con.screen_has("Pigmento R00 P000,001,"));
  EXPECT_TRUE(std::filesystem::is_empty(con.host.disk));
}

TEST_F(CommandLineTest, ASaveOntoAWriteProtectedDiskEndsWithRunTimeError150) {
  // The save stands between two borders, so the border left at the end tells where the run
  // stopped.
  const Outcome r = run("R7 $A.BAT R9", {{"read_only", true}});
  EXPECT_EQ(r.status, 150);
  EXPECT_EQ(r.border, 7) << "applied before the save, nothing after it";
  EXPECT_EQ(r.row(2).substr(0, 31), "Runtime error 150 at 0000:0001.");
  EXPECT_EQ(r.file("A.BAT"), "<missing>");
}

TEST_F(CommandLineTest, ASaveIntoAMissingDirectoryEndsWithRunTimeError3) {
  const Outcome r = run("$NODIR\\A.BAT");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.screen_has("Runtime error 3 at 0000:0001."));
}

TEST_F(CommandLineTest, WithoutAnAnsiDriverTheNoticeEndsTheRun) {
  const Outcome r = run("R7 CK R9", {{"ansi", false}});
  EXPECT_EQ(r.status, 1) << "a refusal";
  // The driver is tried out with this text, and the reset and colours follow only after it has
  // answered.
  EXPECT_EQ(r.stdout_bytes, TestText) << "the test text only: no reset, no SGR";
  EXPECT_EQ(r.border, 7) << "earlier parameters stay applied";
  EXPECT_TRUE(r.screen_has("ANSI"));
  // Byte 3 is the heart of code page 437. Finding it on row 1 means that the earlier screen
  // contents are gone.
  EXPECT_EQ(r.row(1).substr(0, 2), " \x03") << "the notice's band on a cleared screen";
}

// The texts go to the redirected output in full, and all 25 rows must stay blank. Only the
// cursor's column changes, from 12 to 1.
TEST_F(CommandLineTest, RedirectedOutputTakesAllThreeTextsAndTheScreenNothing) {
  const Outcome r = run("BO", {{"stdout", "redirected"}, {"cursor", {12, 6}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("44;33;1m"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(r.cursor, std::make_pair(1, 6));
}

// The adapter is checked before any parameter is looked at, so neither the border nor the save
// takes effect.
TEST_F(CommandLineTest, WithoutAVgaOnlyTheMessage) {
  const Outcome r = run("R9 $A.BAT", {{"adapter", "ega"}, {"border", 3}});
  EXPECT_EQ(r.status, 1) << "a refusal";
  EXPECT_EQ(r.row(3).substr(0, 49), "Hmmm... I found that you do not have a VGA system");
  EXPECT_EQ(r.border, 3) << "no parameter was applied";
  EXPECT_EQ(r.file("A.BAT"), "<missing>");
}

// The palette differs from the BIOS one in many places, so the second run can't pass by leaving
// the start-up colours alone.
TEST_F(CommandLineTest, ASavedLineRunAsACommandLineGivesTheSameSettings) {
  const Outcome first = run("R17 P0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,63 $S.BAT");
  ASSERT_EQ(first.status, 0);
  std::string line = first.file("S.BAT");
  ASSERT_EQ(line.substr(0, 9), "Pigmento ");
  // Drops the 9 characters of the program name with its blank and the 2 of the line end: 79 - 11
  // leaves 68 characters of parameters.
  line = line.substr(9, line.size() - 11);  // the parameters, without the line end
  // The saved numbers have leading zeros, and 008 or 010 must still be read as decimal 8 and 10.
  const Outcome again = run(line);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.border, 17);
  EXPECT_EQ(again.palette, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 63}));
}

}  // namespace
