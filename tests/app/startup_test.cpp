// Start-up, the interactive preparation and exit path, and the settings
// line, run in-process on the emulated PC.
#include "app/display/adapter.h"
#include "app/display/text_output.h"
#include "app/startup/program.h"
#include "app/startup/settings_line.h"

#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

// Boots an emulated PC from a MachineConfig, runs the start-up, exit or settings code in process,
// and checks the shared app_state, the adapter and the screen cells. The config has to be filled
// before boot(), which is what applies it. Code that may end the program runs inside
// exit_status_of, which gives its exit status, or -1 when it simply returns. The exit tests share
// prepare(), which goes through start-up and then overwrites the settings, so that accepting and
// cancelling leave visibly different results. The palette below is what cancelling must bring back
// and what the settings-line tests start from.
const uint8_t BiosPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

using StartupTest = ConsoleTest;

TEST_F(StartupTest, StartupColoursComeFromTheCellUpAndLeftOfTheCursor) {
  struct Case {
    int cursor_column, cursor_row;  // 1-based, as the machine file gives them
    int cell_column, cell_row;      // where the colours are read
  } const cases[] = {
      {1, 1, 1, 1},    // top-left: the cursor's own cell
      {1, 10, 1, 9},   // first column: the cursor's own column, the row above
      {7, 1, 6, 1},    // top row: the cursor's own row
      {20, 12, 19, 11},
  };
  for (const Case& c : cases) {
    emu::MachineConfig config;
    config.cursor_column = c.cursor_column;
    config.cursor_row = c.cursor_row;
    config.attribute = 0x07;
    // 9Eh is 1001 1110b: the low four bits give foreground 14, bits 4 to 6 give background 1.
    // Taking the whole high half would give 9. A read from a wrong cell would give 7 on 0, from
    // the attribute 07h.
    config.cells.push_back({c.cell_column, c.cell_row, 0x9E});
    boot(config);
    // FFh is no colour, so an output left unset fails the checks.
    uint8_t fg = 0xFF, bg = 0xFF;
    read_startup_colours(fg, bg);
    EXPECT_EQ(fg, 14) << "cursor " << c.cursor_column << "," << c.cursor_row;
    EXPECT_EQ(bg, 1) << "bit 7 is not part of the background";
  }
}

TEST_F(StartupTest, InitInteractivePreparesStateAndScreen) {
  emu::MachineConfig config;
  config.blink = false;
  config.border = 12;
  config.cursor_column = 1;
  config.cursor_row = 5;
  // With the cursor in column 1 of row 5 the colours come from the cell above it, and 3Ah is
  // foreground 10 on background 3.
  config.cells.push_back({1, 4, 0x3A});
  boot(config);
  // Palette and border must be in app_state before init_interactive(), which takes the start-up
  // copies from there.
  read_palette_set(app_state.palette);
  app_state.border = read_border();
  init_interactive();
  const AppState& s = app_state;
  EXPECT_EQ(s.foreground, 10);
  EXPECT_EQ(s.background, 3);
  EXPECT_EQ(s.startup_background, 3);
  EXPECT_EQ(s.blink_on, 0);
  EXPECT_EQ(s.startup_blink, 0);
  EXPECT_EQ(s.startup_border, 12);
  // 17 entries: the 16 palette registers and the border byte behind them.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(s.startup_palette[i], s.palette[i]);
  // Sixteen letters, then the control codes of the same letters in the same order: Q is the 17th
  // letter, so its code is 11h.
  EXPECT_EQ(str(s.modify_keys),
            "QWERTYUIASDFGHJK\x11\x17\x05\x12\x14\x19\x15\x09\x01\x13\x04\x06\x07\x08\x0A\x0B");
  EXPECT_EQ(machine().adapter().rows, 50);
  // 259 is 256 + 3, so its low byte is still mode 3.
  EXPECT_EQ(last_mode(), 259);
  EXPECT_FALSE(machine().adapter().refresh);
  // Ctrl-Break no longer ends anything.
  machine().press_ctrl_break();
  // The letter is queued behind the break, so reading it back shows that the break neither ended
  // the program nor came through as a key.
  machine().push_key(0x1E61);
  EXPECT_EQ(read_key(), 'a');
}

class ExitTest : public ConsoleTest {
 protected:
  // Start-up as the main sequence leaves it, then the interactive
  // preparation, then what the user changed.
  void prepare(bool fifty_rows, uint32_t memory = emu::MachineConfig{}.memory) {
    emu::MachineConfig config;
    config.memory = memory;
    config.rows = fifty_rows ? 50 : 25;
    config.border = 4;
    // 17h in the top-left cell makes the start-up colours 7 on 1, which the exit tests look for
    // later.
    config.cells.push_back({1, 1, 0x17});
    boot(config);
    // The argument 1 turns the loading of default palettes off. With it on, the mode set at exit
    // would replace the palette the user accepted.
    set_palette_loading(1);
    read_palette_set(app_state.palette);
    app_state.border = read_border();
    app_state.startup_mode = uint8_t(last_mode());
    app_state.blank_line = Text();
    app_state.blank_line.append_repeated(' ', 80);
    // This must stand between the reads above and the choices below: run later, it would save the
    // choices as the start-up state and cancel would restore those.
    init_interactive();
    // The user's choices.
    for (int i = 0; i < 16; ++i) app_state.palette[i] = uint8_t(63 - i);
    app_state.border = 33;
    app_state.blink_on = 0;
    app_state.background = 5;
    app_state.foreground = 14;
    // The adapter gets the new palette and blink state too, so cancel has real hardware state to
    // undo. The values 63 down to 48 differ from BiosPalette in every register.
    write_palette_set(app_state.palette);
    set_blink(0);
  }
};

TEST_F(ExitTest, AcceptKeepsTheChosenSettingsAndShowsTheNotice) {
  prepare(false);
  // 13 is Enter; finish_interactive() tells accept from cancel by the last key, and 27 (Esc) is
  // the other case.
  app_state.last_key = 13;
  EXPECT_EQ(exit_status_of([] { finish_interactive(); }), 0);
  const auto view = machine().adapter();
  EXPECT_EQ(view.mode, 3);
  EXPECT_EQ(view.rows, 25);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.palette[i], 63 - i);
  EXPECT_EQ(view.border, 33);
  EXPECT_FALSE(view.blink);
  EXPECT_EQ(view.cursor_shape, CursorBlock);
  EXPECT_FALSE(view.palette_loading) << "stays disabled";
  // The notice: 13 lines between two bands from row 1; the rest of the
  // screen cleared in the chosen background.
  const std::string band = " \x03" + std::string(72, ' ') + "\x03 ";
  EXPECT_EQ(row_text(1, 1, 76), band);
  EXPECT_EQ(row_text(15, 1, 76), band);
  for (int line : {0, 2, 7, 10, 12}) EXPECT_EQ(row_text(line + 2, 1, 76), std::string(76, ' ')) << line;
  for (int line : {1, 3, 4, 5, 6, 8, 9, 11})
    EXPECT_NE(row_text(line + 2, 2, 76), std::string(75, ' ')) << line;
  EXPECT_NE(row_text(3).find("Pigmento"), std::string::npos) << "shown unscrambled";
  EXPECT_EQ(attr_at(80, 1) >> 4, 5);
  EXPECT_EQ(attr_at(1, 25) >> 4, 5);
  EXPECT_EQ(attr_at(1, 25) & 0x0F, 7) << "the start-up foreground";
  EXPECT_TRUE(machine().stdout_bytes().empty()) << "the SGR text is the main sequence's to write";
}

TEST_F(ExitTest, CancelPutsBackWhatWasFoundAtStart) {
  prepare(true);
  app_state.last_key = 27;
  EXPECT_EQ(exit_status_of([] { finish_interactive(); }), 0);
  const auto view = machine().adapter();
  EXPECT_EQ(view.mode, 3);
  EXPECT_EQ(view.rows, 25) << "a start in 50 rows ends in 25";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.palette[i], BiosPalette[i]);
  EXPECT_EQ(view.border, 4);
  EXPECT_TRUE(view.blink);
  EXPECT_EQ(attr_at(80, 25) >> 4, 1) << "cleared in the start-up background";
}

// A fatal error while the chart is up (here no block for a snapshot) gives
// the screen back as cancel would before its report: not the 50-row chart
// with a hidden cursor and the session's palette under a DOS prompt.
TEST_F(ExitTest, AFatalErrorGivesTheStartScreenBackBeforeItsReport) {
  prepare(true, 5000);
  // 8000 bytes is a 50-row screen of 80 columns with two bytes a cell, more than the 5000 bytes
  // this machine has.
  EXPECT_EQ(exit_status_of([] { take_block(8000); }), 203);
  const auto view = machine().adapter();
  EXPECT_EQ(view.mode, 3);
  EXPECT_EQ(view.rows, 25);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.palette[i], BiosPalette[i]) << i;
  EXPECT_EQ(view.border, 4);
  EXPECT_TRUE(view.blink);
  EXPECT_EQ(view.cursor_shape, CursorBlock);
  EXPECT_EQ(row_text(1, 1, 31), "Runtime error 203 at 0000:0005.");
  EXPECT_EQ(attr_at(1, 1) >> 4, 1) << "on the cleared screen in the start-up background";
  EXPECT_EQ(row_text(2), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

TEST_F(StartupTest, AFatalErrorOutsideTheInteractiveModeLeavesTheScreen) {
  emu::MachineConfig config;
  // No memory at all makes even a 16-byte block fail. init_interactive() has not run, so there is
  // no screen to give back and the report goes to the cursor's row.
  config.memory = 0;
  config.border = 6;
  config.cursor_row = 4;
  config.cells.push_back({1, 1, 0x1E, 'K'});
  boot(config);
  EXPECT_EQ(exit_status_of([] { take_block(16); }), 203);
  EXPECT_EQ(char_at(1, 1), 'K');
  EXPECT_EQ(row_text(4, 1, 31), "Runtime error 203 at 0000:0005.");
  EXPECT_EQ(machine().adapter().border, 6);
}

TEST_F(StartupTest, WithoutAVgaTheMessageAndARefusal) {
  emu::MachineConfig config;
  config.adapter = emu::MachineConfig::Adapter::Ega;
  config.cursor_row = 3;
  config.attribute = 0x1E;
  boot(config);
  EXPECT_EQ(exit_status_of([] { require_vga(); }), 1) << "a refusal is no success";
  // The message opens with a line break, so the cursor's own row 3 stays blank and the text starts
  // on row 4.
  EXPECT_EQ(row_text(3), std::string(80, ' '));
  EXPECT_EQ(row_text(4, 1, 49), "Hmmm... I found that you do not have a VGA system");
  EXPECT_EQ(row_text(5, 1, 49), " which is required if you wanna use this program.");
  EXPECT_EQ(row_text(6, 1, 33), "  Sorry buddy, I can't procede...");
  EXPECT_EQ(attr_at(1, 4), 0x1E) << "in the start-up attribute";
  EXPECT_EQ(cursor(), std::make_pair(1, 8)) << "an empty line closes the message";
}

TEST_F(StartupTest, AVgaPassesTheTestAndTheProgramGoesOnWithTheScreenUntouched) {
  emu::MachineConfig config;  // a VGA, with the same start as the refusal above
  config.cursor_row = 3;
  config.attribute = 0x1E;
  // The K sits where the refusal would begin, so any message would overwrite it.
  config.cells.push_back({1, 4, 0x1E, 'K'});
  boot(config);
  const std::string row4 = row_text(4);
  EXPECT_EQ(exit_status_of([] { require_vga(); }), -1) << "the program goes on";
  EXPECT_EQ(row_text(3), std::string(80, ' '));
  EXPECT_EQ(row_text(4), row4) << "no message";
  EXPECT_EQ(char_at(1, 4), 'K');
  EXPECT_EQ(cursor(), std::make_pair(1, 3)) << "the cursor where it was";
  EXPECT_EQ(machine().adapter().rows, 25);
}

class SettingsLineTest : public ConsoleTest {
 protected:
  void SetUp() override {
    // The base goes first, so the palette is laid over whatever state it leaves.
    ConsoleTest::SetUp();
    for (int i = 0; i < 16; ++i) app_state.palette[i] = BiosPalette[i];
  }
};

TEST_F(SettingsLineTest, InteractiveFormFields) {
  app_state.background = 0;
  app_state.foreground = 7;
  app_state.blink_on = 1;
  app_state.border = 5;
  const std::string params = str(settings_params());
  // Colours are letters counted from A: background 0 is A, foreground 7 is H.
  EXPECT_EQ("Pigmento " + params, "Pigmento AH !1 R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063");
  EXPECT_EQ(params.size(), 74u);
  EXPECT_EQ(blink_digit(), '1');
  // A value of 2 must still give the digit 1, not be printed as it is.
  app_state.blink_on = 2;
  EXPECT_EQ(blink_digit(), '1');
  app_state.blink_on = 0;
  EXPECT_EQ(blink_digit(), '0');
}

TEST_F(SettingsLineTest, ABorderOf100OrMoreHasThreeDigits) {
  app_state.background = 1;
  app_state.foreground = 14;
  app_state.border = 200;
  const std::string params = str(settings_params());
  // The !0 relies on blink_on being zero after the fixture's set-up, as this test does not set it.
  EXPECT_EQ(params.substr(0, 11), "BO !0 R200 ");
  EXPECT_EQ(params.size(), 75u);
}

TEST_F(SettingsLineTest, PaletteListIsSixteenThreeDigitValues) {
  app_state.palette[0] = 200;
  app_state.palette[15] = 7;
  app_state.palette[16] = 99;  // the border byte is not part of it
  const std::string list = str(palette_list());
  EXPECT_EQ(list, "200,001,002,003,004,005,020,007,056,057,058,059,060,061,062,007");
  // Sixteen values of three digits and 15 commas: 48 + 15 = 63.
  EXPECT_EQ(list.size(), 63u);
}

}  // namespace
}  // namespace apptest
