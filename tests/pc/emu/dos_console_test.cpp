// DOS standard output: the ANSI driver, a console without it, a redirection.
#include "emu_fixture.h"

namespace emu_test {
namespace {

const std::string Esc = "\x1b";

// The cursor starts at column 1 of row 3, counted from 1, so the row that the cases compare begins
// with the first byte printed.
emu::MachineConfig console_config(bool ansi, bool redirected) {
  emu::MachineConfig c;
  c.ansi = ansi;
  c.stdout_mode = redirected ? emu::MachineConfig::Stdout::Redirected : emu::MachineConfig::Stdout::Console;
  c.cursor_column = 1;
  c.cursor_row = 3;
  return c;
}

struct ConsoleCase {
  const char* name;
  bool ansi, redirected;
  std::string screen;   // row 3 afterwards
  uint8_t attribute;    // of the first cell of row 3
  int cursor_column;
};

class DosConsole : public MachineTest, public ::testing::WithParamInterface<ConsoleCase> {};

// The test the program makes for an ANSI driver: a blank, cursor left, then
// a colour and a letter.
TEST_P(DosConsole, AnsiTestTextAndColour) {
  const ConsoleCase& c = GetParam();
  start(console_config(c.ansi, c.redirected));
  RecordingHost host;
  m().set_host(&host);
  // With the driver the blank moves to column 2, the sequence steps back to 1 and A overwrites it:
  // 44 and 33 with 1 make 1Eh, and the cursor ends at 2. Without it all 16 bytes are glyphs, so
  // the cursor ends at 17 and the first 8 cells hold the text as far as "[4". Redirected, the
  // screen and cursor stay as they were.
  const std::string text = " " + Esc + "[1D" + Esc + "[44;33;1mA";
  dos_print(text);
  EXPECT_EQ(row_text(3, 8), c.screen);
  EXPECT_EQ(attr_at(1, 3), c.attribute);
  EXPECT_EQ(m().cursor(), std::make_pair(c.cursor_column, 3));
  const std::vector<uint8_t> expected(text.begin(), text.end());
  EXPECT_EQ(m().stdout_bytes(), expected) << "every byte goes to standard output";
  EXPECT_EQ(host.written, expected) << "and to the host";
  // The host is a local of this test, so the machine must let go of it before it is destroyed.
  m().set_host(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    All, DosConsole,
    ::testing::Values(ConsoleCase{"Ansi", true, false, "A       ", 0x1E, 2},
                      ConsoleCase{"Plain", false, false, " \x1b[1D\x1b[4", 0x07, 17},
                      ConsoleCase{"Redirected", true, true, "        ", 0x07, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineTest, PlainConsoleShowsEscapeAsItsGlyph) {
  start(console_config(false, false));
  dos_print(" " + Esc + "[1D");
  EXPECT_EQ(char_at(2, 3), 0x1B);
  EXPECT_EQ(m().cursor(), std::make_pair(6, 3)) << "five glyphs written";
}

struct SgrCase {
  const char* sequence;
  uint8_t from, to;
};

// Colours a sequence leaves out keep their value, and so does intensity: 36m turns 1Fh into 1Bh.
// 7m swaps the two colours but leaves the bright bit, 1Eh to 69h; 8m gives the letter its
// background colour and drops that bit, 1Eh to 11h.
TEST_F(MachineTest, AnsiRenditionsSetTheDriversAttribute) {
  const SgrCase cases[] = {
      {"0m", 0x1E, 0x07},     {"40;37m", 0x1E, 0x0F}, {"44;33;1m", 0x07, 0x1E}, {"44;33;5;1m", 0x07, 0x9E},
      {"41;37;1m", 0x07, 0x4F}, {"47;30m", 0x07, 0x70}, {"40;35;1m", 0x07, 0x0D}, {"m", 0x4F, 0x07},
      {"7m", 0x1E, 0x69},     {"8m", 0x1E, 0x11},     {"36m", 0x1F, 0x1B},
  };
  for (const SgrCase& c : cases) {
    // A fresh machine for each case puts the letter X at column 1 of row 2 again.
    start();
    // Reach the start attribute, then apply the case.
    const uint8_t from = c.from;
    // Indexed by the attribute's colour number, whose red and blue bits are the reverse of ANSI's.
    // For 1Eh, background 1 gives 34 and so 44, foreground 6 gives 33, and bit 3 adds ";1":
    // ESC[0;44;33;1m. Bit 7 is masked out, so a start attribute must be below 80h.
    const int fg[] = {30, 34, 32, 36, 31, 35, 33, 37};
    const std::string to_from = Esc + "[0;" + std::to_string(40 + fg[(from >> 4) & 7] - 30) + ";" +
                                std::to_string(fg[from & 7]) + ((from & 8) ? ";1" : "") + "m";
    dos_print(to_from);
    ASSERT_EQ(m().console_attribute(), from) << to_from.substr(1);
    dos_print(Esc + "[" + c.sequence + "X");
    EXPECT_EQ(m().console_attribute(), c.to) << "ESC[" << c.sequence;
    EXPECT_EQ(attr_at(1, 2), c.to) << "the letter after ESC[" << c.sequence;
  }
}

TEST_F(MachineTest, AnsiCursorAndErasing) {
  dos_print(Esc + "[5;10H" + "ab");
  EXPECT_EQ(char_at(10, 5), 'a');
  EXPECT_EQ(m().cursor(), std::make_pair(12, 5));
  dos_print(Esc + "[2A" + Esc + "[3C" + "c");
  EXPECT_EQ(char_at(15, 3), 'c');
  // The save happens at column 16 of row 3, just after the c, which is where the e must land.
  dos_print(Esc + "[s" + Esc + "[99B" + Esc + "[99D" + "d" + Esc + "[u" + "e");
  EXPECT_EQ(char_at(1, 25), 'd') << "moves stop at the screen's edges";
  EXPECT_EQ(char_at(16, 3), 'e') << "restore goes back to the saved place";
  dos_print(Esc + "[44m" + Esc + "[3;14H" + Esc + "[K");
  EXPECT_EQ(char_at(15, 3), ' ');
  EXPECT_EQ(attr_at(80, 3), 0x17) << "erase to end of line in the driver's attribute";
  EXPECT_EQ(char_at(10, 5), 'a');
  dos_print(Esc + "[2J");
  EXPECT_EQ(char_at(10, 5), ' ');
  EXPECT_EQ(attr_at(40, 12), 0x17);
  EXPECT_EQ(m().cursor(), std::make_pair(1, 1));
}

// Writing z past column 80 of the last row scrolls the screen, so x and y are found on row 24. The
// line feed then scrolls z up after them.
TEST_F(MachineTest, AnsiWrapsAndScrollsInItsAttribute) {
  dos_print(Esc + "[25;79H" + Esc + "[42m" + "xyz");
  EXPECT_EQ(char_at(79, 24), 'x');
  EXPECT_EQ(char_at(80, 24), 'y');
  EXPECT_EQ(char_at(1, 25), 'z');
  EXPECT_EQ(attr_at(50, 25), 0x27) << "the new line is blank in the driver's attribute";
  dos_print("\r\n");
  EXPECT_EQ(char_at(1, 24), 'z');
  EXPECT_EQ(m().cursor(), std::make_pair(1, 25));
}

TEST_F(MachineTest, AnsiShowsSequencesItDoesNotKnow) {
  dos_print(Esc + "[3z" + Esc + "Q");
  EXPECT_EQ(row_text(2, 6), "\x1b[3z\x1bQ");
}

// The driver has to keep its half-read parameter between calls: 4 and then 1 make 41, a red
// background, 47h.
TEST_F(MachineTest, AnsiSequenceSplitAcrossWrites) {
  dos_print(Esc + "[4");
  dos_print("1mR");
  EXPECT_EQ(char_at(1, 2), 'R');
  EXPECT_EQ(attr_at(1, 2), 0x47);
}

TEST_F(MachineTest, StringOutputStopsAtTheBufferEnd) {
  char text[4] = {'a', 'b', 'c', 'd'};  // no "$"
  // The buffer is declared one byte shorter than the array, so a d in the output would show a read
  // past its end.
  dos(0x0900, 0, 0, 0, pc::Buffer{text, 3, pc::BufferReg::DX});
  EXPECT_EQ(m().stdout_bytes().size(), 3u);
  dos(0x0200, 0, 0, '!');
  EXPECT_EQ(m().stdout_bytes().back(), '!');
}

TEST_F(MachineTest, BellSoundsAShortTone) {
  dos_print("\a");
  const auto tones = m().tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].hz, 896u);
  EXPECT_GT(tones[0].duration_us, 0u);
  EXPECT_EQ(m().cursor(), std::make_pair(1, 2)) << "the bell moves nothing";
}

}  // namespace
}  // namespace emu_test
