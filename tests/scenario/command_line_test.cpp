// Command lines end to end: the whole program from start-up to its end on
// an emulated PC, checked by what it leaves: standard output, the adapter,
// the screen, written files and the exit status.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "pc/emu/machine.h"

namespace {

namespace fs = std::filesystem;

const std::vector<int> BiosPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
const std::string TestText = " \x1B[1D";
const std::string Reset = "\x1B[0m";
const std::string Hand = TestText + Reset;  // what each colour hand-off writes before its SGR text

const std::string InvalidLine1 = "Ooops... Invalid Parameter! But don't worry...";
const std::string InvalidLine2 = " Type `Pigmento`, and press Enter\x11\xD9.";

// What one run left behind.
struct Run {
  int status = -1;
  std::string stdout_bytes;
  std::vector<int> palette;
  int border = -1;
  bool blink = false;
  bool palette_loading = true;
  int mode = -1;
  int rows = 0;
  std::vector<std::string> screen;  // code page 437 bytes, 80 a row
  std::pair<int, int> cursor;

  const std::string& row(int r) const { return screen.at(size_t(r - 1)); }
  bool screen_has(const std::string& s) const {
    for (const auto& line : screen)
      if (line.find(s) != std::string::npos) return true;
    return false;
  }
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = fs::temp_directory_path() /
            (std::string("pigmento-cl-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(disk_);
    fs::create_directories(disk_);
  }
  void TearDown() override { fs::remove_all(disk_); }

  emu::MachineConfig config() const {
    emu::MachineConfig c;
    c.disk = disk_.string();
    return c;
  }

  Run run(const std::string& tail) { return run(tail, config()); }

  Run run(const std::string& tail, const emu::MachineConfig& config) {
    emu::Machine machine(config);
    machine.set_command_tail(tail.empty() ? std::string() : " " + tail);
    emu::bind_machine(&machine);
    Run r;
    try {
      app::program_main();
    } catch (const emu::ProgramEnded& ended) {
      r.status = ended.status;
    }
    emu::bind_machine(nullptr);
    r.stdout_bytes.assign(machine.stdout_bytes().begin(), machine.stdout_bytes().end());
    const auto view = machine.adapter();
    r.palette.assign(view.palette, view.palette + 16);
    r.border = view.border;
    r.blink = view.blink;
    r.palette_loading = view.palette_loading;
    r.mode = view.mode;
    r.rows = view.rows;
    for (int row = 0; row < view.rows; ++row) {
      std::string line;
      for (int col = 0; col < 80; ++col) line += char(machine.text_memory()[(row * 80 + col) * 2]);
      r.screen.push_back(line);
    }
    r.cursor = machine.cursor();
    return r;
  }

  std::string file(const std::string& dos_name) const {
    for (const auto& entry : fs::directory_iterator(disk_)) {
      std::string upper = entry.path().filename().string();
      for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == dos_name) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
    }
    return "<missing>";
  }

  fs::path disk_;
};

std::string sgr(const std::string& body) { return "\x1B[" + body; }

// The help screen's example, all four kinds of setting at once.
TEST_F(CommandLineTest, TheHelpExampleAppliesColoursBlinkBorderAndPalette) {
  const Run r = run("HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("47;30;1m"));
  EXPECT_FALSE(r.blink);
  EXPECT_EQ(r.border, 33);
  EXPECT_EQ(r.palette, BiosPalette);
  EXPECT_FALSE(r.palette_loading) << "disabled at start-up and left so";
  EXPECT_FALSE(r.screen_has("Ooops"));
}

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
    const Run r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.stdout_bytes, c.stdout_bytes) << c.tail;
    EXPECT_FALSE(r.screen_has("Ooops")) << c.tail;
  }
}

TEST_F(CommandLineTest, InvalidParametersGetTheMessageAndAnOrderlyEnd) {
  const char* const cases[] = {"CKX", "IA", "A1", "0A", "#A", "T",  "R",   "P",  "!",
                               "$",   "ZZ", "x",  "!2", "!",  "Q1", "CQ",  "H@", "!x1"};
  for (const char* tail : cases) {
    const Run r = run(tail);
    EXPECT_EQ(r.status, 0) << tail;
    EXPECT_EQ(r.stdout_bytes, "") << tail;
    // Started with the cursor on row 2: an empty line, then the two lines.
    EXPECT_EQ(r.row(3).substr(0, InvalidLine1.size()), InvalidLine1) << tail;
    EXPECT_EQ(r.row(4).substr(0, InvalidLine2.size()), InvalidLine2) << tail;
    EXPECT_EQ(r.cursor, std::make_pair(1, 5)) << tail;
  }
}

TEST_F(CommandLineTest, WhatCameBeforeAnInvalidParameterStaysApplied) {
  const Run r = run("AP R7 ZZ R9");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("40;37;1m")) << "the colours were handed over first";
  EXPECT_EQ(r.border, 7) << "nothing after the invalid parameter is looked at";
  EXPECT_TRUE(r.screen_has(InvalidLine1));
}

TEST_F(CommandLineTest, BorderParameters) {
  struct Case {
    const char* tail;
    int border;
  } const cases[] = {{"R$3F", 63}, {"Rx", 0},  {"R300", 44}, {"R-1", 255}, {"R64", 64},
                     {"r5", 5},    {"R12 R3", 3}, {"R$ff", 255}};
  for (const Case& c : cases) {
    const Run r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.border, c.border) << c.tail;
    EXPECT_EQ(r.palette, BiosPalette) << c.tail;
  }
}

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
    const Run r = run(c.tail);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.palette, c.palette) << c.tail;
    EXPECT_EQ(r.border, c.border) << c.tail;
  }
}

TEST_F(CommandLineTest, BlinkParameters) {
  struct Case {
    const char* tail;
    bool start_blink, blink;
  } const cases[] = {{"!0", true, false},    {"!1", false, true}, {"!0xyz", true, false},
                     {"!0 !1", true, true},  {"!1 !0", true, false}};
  for (const Case& c : cases) {
    emu::MachineConfig m = config();
    m.blink = c.start_blink;
    const Run r = run(c.tail, m);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(r.blink, c.blink) << c.tail;
  }
}

TEST_F(CommandLineTest, ResetPutsBackTheBiosColoursAndKeepsTheScreen) {
  for (const char* tail : {"TT", "Tx", "tt"}) {
    emu::MachineConfig m = config();
    for (int i = 0; i < 16; ++i) m.palette[i] = uint8_t(63 - i);
    m.border = 9;
    m.blink = false;
    m.cursor_column = 30;
    m.cursor_row = 7;
    m.cells.push_back({1, 3, 0x1E, 'K'});
    const Run r = run(tail, m);
    EXPECT_EQ(r.status, 0) << tail;
    EXPECT_EQ(r.palette, BiosPalette) << tail;
    EXPECT_EQ(r.border, 0) << tail;
    EXPECT_TRUE(r.blink) << tail;
    EXPECT_TRUE(r.palette_loading) << tail << ": left enabled after a reset";
    EXPECT_EQ(r.row(3)[0], 'K') << tail << ": screen contents kept";
    EXPECT_EQ(r.cursor, std::make_pair(1, 7)) << tail << ": first column of the same row";
  }
}

TEST_F(CommandLineTest, AResetInFiftyRowsLeavesTwentyFive) {
  emu::MachineConfig m = config();
  m.rows = 50;
  m.cursor_row = 40;
  const Run r = run("TT", m);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.mode, 3);
  EXPECT_LE(r.cursor.second, 25) << "the cursor stays on the screen";
  EXPECT_EQ(r.cursor.first, 1);
}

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
    emu::MachineConfig m = config();
    m.border = 5;
    const Run r = run(c.tail, m);
    EXPECT_EQ(r.status, 0) << c.tail;
    EXPECT_EQ(file(c.file), c.line) << c.tail;
  }
}

TEST_F(CommandLineTest, SaveOverwritesAnExistingFile) {
  {
    std::ofstream old(disk_ / "TINTS.BAT");
    old << std::string(300, 'x');
  }
  const Run r = run("$TINTS.BAT");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file("TINTS.BAT").size(), 79u) << "77 characters and the line end";
}

TEST_F(CommandLineTest, ASaveOntoAWriteProtectedDiskEndsWithRunTimeError150) {
  emu::MachineConfig m = config();
  m.read_only = true;
  const Run r = run("R7 $A.BAT R9", m);
  EXPECT_EQ(r.status, 150);
  EXPECT_EQ(r.border, 7) << "applied before the save, nothing after it";
  EXPECT_EQ(r.row(2).substr(0, 31), "Runtime error 150 at 0000:0001.");
  EXPECT_EQ(file("A.BAT"), "<missing>");
}

TEST_F(CommandLineTest, ASaveIntoAMissingDirectoryEndsWithRunTimeError3) {
  const Run r = run("$NODIR\\A.BAT");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.screen_has("Runtime error 3 at 0000:0001."));
}

TEST_F(CommandLineTest, WithoutAnAnsiDriverTheNoticeEndsTheRun) {
  emu::MachineConfig m = config();
  m.ansi = false;
  const Run r = run("R7 CK R9", m);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, TestText) << "the test text only: no reset, no SGR";
  EXPECT_EQ(r.border, 7) << "earlier parameters stay applied";
  EXPECT_TRUE(r.screen_has("ANSI"));
  EXPECT_EQ(r.row(1).substr(0, 2), " \x03") << "the notice's band on a cleared screen";
}

TEST_F(CommandLineTest, RedirectedOutputTakesAllThreeTextsAndTheScreenNothing) {
  emu::MachineConfig m = config();
  m.stdout_mode = emu::MachineConfig::Stdout::Redirected;
  m.cursor_column = 12;
  m.cursor_row = 6;
  const Run r = run("BO", m);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_bytes, Hand + sgr("44;33;1m"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(r.cursor, std::make_pair(1, 6));
}

TEST_F(CommandLineTest, WithoutAVgaOnlyTheMessage) {
  emu::MachineConfig m = config();
  m.adapter = emu::MachineConfig::Adapter::Ega;
  m.border = 3;
  const Run r = run("R9 $A.BAT", m);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.row(3).substr(0, 49), "Hmmm... I found that you do not have a VGA system");
  EXPECT_EQ(r.border, 3) << "no parameter was applied";
  EXPECT_EQ(file("A.BAT"), "<missing>");
}

TEST_F(CommandLineTest, ASavedLineRunAsACommandLineGivesTheSameSettings) {
  const Run first = run("R17 P0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,63 $S.BAT");
  ASSERT_EQ(first.status, 0);
  std::string line = file("S.BAT");
  ASSERT_EQ(line.substr(0, 9), "Pigmento ");
  line = line.substr(9, line.size() - 11);  // the parameters, without the line end
  const Run again = run(line);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.border, 17);
  EXPECT_EQ(again.palette, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 63}));
}

}  // namespace
