// The main screen as it stands once the intro is over and the selection loop
// waits: chart, side panel, status line, palette table and help panel.
#include <gtest/gtest.h>

#include <string>

#include "editor_support.h"

namespace {

using namespace editor_test;

// The help panel, rows 31-50 (row 37 without the mouse hint).
struct Row {
  // Counted from 1, as screen_row counts.
  int row;
  // UTF-8 text. The help panel's entries are whole rows of 80 columns, while the side panel's hold
  // the 16 columns from 65 on.
  const char* text;
};
// Row 37 is left out because its text depends on the mouse; it is compared with the two strings
// that follow this table.
const Row kHelpPanel[] = {
    {31, "╔══════════════════════════════════════════════════════════════════════════════╗"},
    {32, "║ Movement: ←→↑↓ Home End                                  ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄   ║"},
    {33, "║   Accept: Enter◄┘ (Normal) Ctrl-Home◄┘ (Blink)           ▌╥ ╥ ╥── ╥   ╥─╖▐   ║"},
    {34, "║   Border: PgUp PgDn Alt-R                                ▌╟─╢ ╟─  ║   ╟─╜▐   ║"},
    {35, "║  Palette: <Modify_keys> <Ctrl-Modify_keys> Alt-P         ▌╨ ╨ ╨── ╨── ╨  ▐   ║"},
    {36, "║     Save: Alt-S  Reset: Alt-T                            ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀   ║"},
    {38, "║   Cancel: Esc                                                                ║"},
    {39, "║          -=<* Colours for the DOS prompt: pick, tint and save! *>=-          ║"},
    {40, "╟──────────────────────────────────────────────────────────────────────────────╢"},
    {41, "║                   -=<* COMMAND-LINE HELP BY EXAMPLES *>=-                    ║"},
    {42, "║     foreground/background color: εxample> Pigmento CK {case insensitive}     ║"},
    {43, "║     prefix \"R\" for bordeR color: εxample> Pigmento R37                       ║"},
    {44, "║     prefix \"P\" for Palette regs: εxample> Pigmento P0,1,2,3,...,63           ║"},
    {45, "║     suffix \"B\" for Blink switch: εxample> Pigmento CKB                       ║"},
    {46, "║      double \"T\"s to reseT color: εxample> Pigmento TT                        ║"},
    {47, "║         $ave border and palette: εxample> Pigmento $filename.bat             ║"},
    {48, "║         enable/disable fg blink: !1 enable, !0 disable.                      ║"},
    {49, "║   General εx> Pigmento HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63   ║"},
    {50, "╚══════════════════════════════════════════════════════════════════════════════╝"},
};
const char* kBlinkRowWithoutMouse =
    "║    Blink: Alt-B                                                              ║";
const char* kBlinkRowWithMouse =
    "║    Blink: Alt-B              * Mouse can also be used to select function *   ║";

// Side-panel rows whose characters stay as drawn (row 12 carries the ticker,
// row 14 the clock between its brackets).
const Row kSidePanel[] = {
    {1, "╔══════════════╗"},  {2, "║█   ▐ ██▌  █  ║"},  {3, "║▐▌  ▌▐  █ ▐ ▌ ║"},
    {4, "║ █ ▐ ▐ ▄▄ █ ▐ ║"},  {5, "║ ▐▌▌ ▐  █▐█▀▀▌║"},  {6, "║  █   ██▌█▌  █║"},
    {7, "║              ║"},  {8, "║  TINTS! 3.1  ║"},  {9, "║              ║"},
    {10, "║Console tints ║"}, {11, "║ for VGA PCs  ║"}, {13, "║              ║"},
    {15, "║              ║"}, {16, "║ Paint your   ║"}, {17, "║ DOS prompt   ║"},
    {18, "║ in any of 128║"}, {19, "║ colour pairs ║"}, {20, "║ and 64 tints ║"},
    {21, "║ ░▒▓██████▓▒░ ║"}, {22, "║ ♥ enjoy it! ♥║"}, {23, "║ ░▒▓██████▓▒░ ║"},
    {24, "╚══════════════╝"},
};

// Box-drawing characters take three bytes in UTF-8, so a column can be found only after decoding
// to one element for each character.
std::u32string u32(const std::string& s) { return pigmento::test::detail::utf8_to_u32(s); }
// Cuts columns out of a row by character and returns UTF-8 again, so the result can be compared
// with plain literals. Columns count from 1: column 65 with count 16 takes elements 64 to 79. A
// column beyond the row's end plus one makes substr throw.
std::string slice(const std::string& utf8, int column, int count) {
  std::u32string row = u32(utf8);
  std::u32string part = row.substr(size_t(column - 1), size_t(count));
  std::string out;
  for (char32_t cp : part) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      // Two bytes for code points below 0x800: ß, 0xDF, becomes 0xC3 0x9F.
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      // Three bytes for the rest: ╔, 0x2554, becomes 0xE2 0x95 0x94. That is enough here, since
      // the characters of code page 437 all lie below 0x10000.
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Runs the program once for the whole suite, as the intro makes each run long, and lets all tests
// read that one result. They must not change it, or the order of the tests would matter.
class MainScreen : public ::testing::Test {
 protected:
  // The intro runs its full length; the loop then waits with no input.
  static void SetUpTestSuite() { run_ = new HeadlessRun(run_events("wait 8000")); }
  // Frees the shared run after the suite's last test and clears the pointer, so a repeated suite
  // starts from null again.
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  // Static because gtest builds a new fixture object for each test, and a plain member would not
  // last from one to the next.
  static HeadlessRun* run_;
  const HeadlessRun& run() const { return *run_; }
};
HeadlessRun* MainScreen::run_ = nullptr;

TEST_F(MainScreen, IsUpAndTheProgramWaits) {
  ASSERT_EQ(run().end(), "waiting") << describe(run());
  EXPECT_EQ(adapter(run()).at("rows"), 50);
  EXPECT_EQ(adapter(run()).at("start_address"), 0) << "the intro ends with the chart in place";
  EXPECT_EQ(adapter(run()).at("refresh"), true);
  EXPECT_EQ(adapter(run()).at("cursor_shape"), 0x7777) << "the cursor is hidden";
}

// The chart has 8 backgrounds down and 16 foregrounds across, each pair in a box 4 columns wide
// and 3 rows high, so it fills columns 1-64 and rows 1-24.
TEST_F(MainScreen, ChartHasEveryPairWithItsLetters) {
  // Stops here if the run left no screen, since each check after this reads one.
  ASSERT_TRUE(run().report.contains("screen")) << describe(run());
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) {
      // The top left corner of the box: foreground 15 on background 7 starts at column 61, row 22.
      const int column = 4 * f + 1, row = 3 * b + 1;
      // Background letter first, as on the command line: background 2 with foreground 10 is CK.
      std::string letters = {char('A' + b), char('A' + f)};
      EXPECT_EQ(slice(run().screen_row(row), column, 4), "╒══╕") << f << "/" << b;
      EXPECT_EQ(slice(run().screen_row(row + 1), column, 4), "│" + letters + "│") << f << "/" << b;
      EXPECT_EQ(slice(run().screen_row(row + 2), column, 4), "╘══╛") << f << "/" << b;
      // A text attribute holds the foreground in the low four bits and the background above them:
      // 10 + 16 * 2 = 42, or 0x2A.
      const int plain = f + 16 * b;
      const bool marked = f == StartForeground && b == StartBackground;
      EXPECT_EQ(run().attribute(column + 1, row + 1), plain) << "letters never blink: " << f << "/" << b;
      // Bit 7 is the blink bit. It is set on the frame of the selected box only, so the frame
      // blinks while the letters stay still.
      EXPECT_EQ(run().attribute(column, row), marked ? plain | 0x80 : plain) << f << "/" << b;
      EXPECT_EQ(run().attribute(column + 3, row + 1), marked ? plain | 0x80 : plain) << f << "/" << b;
    }
  }
  // The pair is foreground first, the reverse of the letters in the box.
  EXPECT_EQ(selected_cell(run()), std::make_pair(StartForeground, StartBackground));
}

// The panel stands right of the chart, in columns 65-80.
TEST_F(MainScreen, SidePanelLines) {
  for (const Row& r : kSidePanel)
    EXPECT_EQ(slice(run().screen_row(r.row), 65, 16), r.text) << "row " << r.row;
  // Only the brackets are compared, because the clock in the eight columns between them, 69-76,
  // changes with time.
  EXPECT_EQ(slice(run().screen_row(14), 65, 4), "║-=<");
  EXPECT_EQ(slice(run().screen_row(14), 77, 4), ">=-║");
  // Colours that no animation touches.
  EXPECT_EQ(run().attribute(65, 1), 0x0F);
  EXPECT_EQ(run().attribute(65, 8), 0x2F);
  EXPECT_EQ(run().attribute(66, 10), 0x3E) << "the three texts are yellow on cyan";
  EXPECT_EQ(run().attribute(79, 10), 0x3F);
  EXPECT_EQ(run().attribute(66, 13), 0x4C);
  EXPECT_EQ(run().attribute(80, 13), 0x4F);
}

// The start-up selection is A on H's place, background 0 and foreground 7, so the names read Black
// and LightGray and the code AH.
TEST_F(MainScreen, StatusLineAndPaletteTable) {
  EXPECT_EQ(run().screen_row(25),
            "╒════════════════════════╤═══════════════════════════╤═══════════╤═════════════╕");
  EXPECT_EQ(run().screen_row(26),
            "│ ßackground =     Black │ Foreground =    LightGray │ Code = AH │<ßorder>= 00 │");
  EXPECT_EQ(run().screen_row(27),
            "╞══════════════╤═══╤═══╤═╧═╤═══╤═══╤═══╤═══╤═══╤═══╤═╧═╤═══╤═══╤═╧═╤═══╤═══╤═══╡");
  EXPECT_EQ(run().screen_row(28),
            "│ Palette val: │000│001│002│003│004│005│020│007│056│057│058│059│060│061│062│063│");
  EXPECT_EQ(run().screen_row(29),
            "│ Modify_keys: │<Q>│<W>│<E>│<R>│<T>│<Y>│<U>│<I>│<A>│<S>│<D>│<F>│<G>│<H>│<J>│<K>│");
  EXPECT_EQ(run().screen_row(30),
            "╘══════════════╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╛");
  EXPECT_EQ(run().attribute(1, 26), 0x5E);
  EXPECT_EQ(run().attribute(15, 26), 0x0E) << "background name: yellow on the background itself";
  EXPECT_EQ(run().attribute(40, 26), 0x07) << "foreground name in its colour on black";
  EXPECT_EQ(run().attribute(62, 26), 0x6E);
  EXPECT_EQ(run().attribute(77, 26), 0x6E);
  // Column 17 is the first digit of register 0, and each register takes four columns, so register
  // n starts at 17 + 4n.
  EXPECT_EQ(run().attribute(17, 28), 0x6A) << "values in light green on brown";
  // This is the bracket before Q; the key letter itself, one column on, has its own colour.
  EXPECT_EQ(run().attribute(17, 29), 0x57);
  EXPECT_EQ(run().attribute(18, 29), 0x5B) << "keys of registers 0-7 in light cyan";
  // Register 8 starts at 17 + 32 = 49 with its bracket, so column 50 is the letter A.
  EXPECT_EQ(run().attribute(50, 29), 0x5F) << "keys of registers 8-15 in white";
}

TEST_F(MainScreen, HelpPanel) {
  // Whole rows are compared, so a character out of place in any of the 80 columns fails.
  for (const Row& r : kHelpPanel) EXPECT_EQ(run().screen_row(r.row), r.text) << "row " << r.row;
  EXPECT_EQ(run().attribute(1, 31), 0x62);
  EXPECT_EQ(run().attribute(2, 32), 0x6E);
  EXPECT_EQ(run().attribute(13, 32), 0x6B);
  EXPECT_EQ(run().attribute(60, 33), 0x4E) << "the HELP sign is yellow on red";
  EXPECT_EQ(run().attribute(76, 35), 0x4E);
  // The sign ends at column 76, so this and the check before it hold its right edge in place from
  // both sides.
  EXPECT_EQ(run().attribute(77, 35), 0x6E);
  EXPECT_EQ(run().attribute(12, 39), 0x6C) << "the banner is light red on brown";
  EXPECT_EQ(run().attribute(21, 41), 0x67);
  EXPECT_EQ(run().attribute(15, 43), 0x6F);
  EXPECT_EQ(run().attribute(80, 50), 0x62) << "the corner, stored straight into video memory";
}

// The mouse hint stands on row 37 only when a driver answered.
TEST(MainScreenMouse, HintOnlyWithMouse) {
  // The two runs differ only in the mouse setting. Z is none of the keys that the palette table
  // lists, so it changes no register.
  HeadlessRun with = run_events("key Z", {{"mouse", true}});
  HeadlessRun without = run_events("key Z", {{"mouse", false}});
  ASSERT_EQ(without.end(), "waiting") << describe(without);
  EXPECT_EQ(without.screen_row(37), kBlinkRowWithoutMouse);
  EXPECT_EQ(with.screen_row(37), kBlinkRowWithMouse);
  // Column 32 is the star that opens the hint, which has its own colour.
  EXPECT_EQ(with.attribute(32, 37), 0x6D);
}

}  // namespace
