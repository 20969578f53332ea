// The selection loop's commands from the keyboard: moves of the selection,
// register steps, border steps, blink, accept and cancel, and the sound that
// answers each key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor_support.h"

namespace {

using namespace editor_test;

// One script on a machine and the state it must leave while the loop waits.
struct SelectionCase {
  const char* name;
  nlohmann::json machine;
  const char* events;
  int foreground, background;  // the selected cell
  const char* background_name;   // the status line's fields
  const char* foreground_name;
};

const SelectionCase kMoves[] = {
    {"up_wraps_to_background_7", {}, "key Up", 7, 7, "LightGray", "LightGray"},
    {"down", {}, "key Down", 7, 1, "Blue", "LightGray"},
    {"left", {}, "key Left", 6, 0, "Black", "Brown"},
    {"right", {}, "key Right", 8, 0, "Black", "DarkGray"},
    {"right_wraps_to_foreground_0", {}, "key End;key Right", 0, 7, "LightGray", "Black"},
    {"left_wraps_to_foreground_15", {}, "key Home;key Left", 15, 0, "Black", "White"},
    {"down_wraps_to_background_0", {}, "key End;key Down", 15, 0, "Black", "White"},
    {"home", {}, "key Home", 0, 0, "Black", "Black"},
    {"home_then_end_changes_both_names", {}, "key Home;key End", 15, 7, "LightGray", "White"},
    {"start_colours_from_the_cell_above_the_cursor",
     {{"cursor", {1, 10}}, {"cells", {{1, 9, 0x9E}}}},
     "key Right",
     15,
     1,
     "Blue",
     "White"},
};

class Moves : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Moves, SelectAndName) {
  const SelectionCase& c = GetParam();
  HeadlessRun run = run_events(c.events, c.machine);
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(selected_cell(run), std::make_pair(c.foreground, c.background));
  std::string row = run.cp437_row(26);
  std::string bg_field = std::string(9 - strlen(c.background_name), ' ') + c.background_name;
  std::string fg_field = std::string(12 - strlen(c.foreground_name), ' ') + c.foreground_name;
  EXPECT_EQ(row.substr(15, 9), bg_field);
  EXPECT_EQ(row.substr(40, 12), fg_field);
  std::string code = {char('A' + c.background), char('A' + c.foreground)};
  EXPECT_EQ(row.substr(62, 2), code);
  // The name fields take their colours from the pair.
  EXPECT_EQ(run.attribute(15, 26), 0x0E + 16 * c.background);
  const int fg_back = (c.foreground == 0 || c.foreground == 8) ? 7 : 0;
  EXPECT_EQ(run.attribute(40, 26), c.foreground + 16 * fg_back);
}

INSTANTIATE_TEST_SUITE_P(Keys, Moves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// Register and border steps: byte arithmetic on registers, 0-63 on the border.
struct StepCase {
  const char* name;
  nlohmann::json machine;
  const char* events;
  int register_number;
  int value;
  int border;
};

const StepCase kSteps[] = {
    {"q_steps_register_0_down_to_255", {}, "key Q", 0, 255, 0},
    {"lower_case_q_acts_like_q", {}, "key q", 0, 255, 0},
    {"ctrl_q_steps_back_up", {}, "key Q;key Ctrl-Q", 0, 0, 0},
    {"k_steps_register_15_down", {}, "key K", 15, 62, 0},
    {"ctrl_k_steps_register_15_up", {}, "key Ctrl-K", 15, 64, 0},
    {"tab_acts_like_ctrl_i", {}, "key Tab", 7, 8, 0},
    {"backspace_acts_like_ctrl_h", {}, "key Backspace", 13, 62, 0},
    {"pgup_from_63_gives_0", {{"border", 63}}, "key PgUp", 0, 0, 0},
    {"pgdn_from_0_gives_63", {}, "key PgDn", 0, 0, 63},
    {"pgup", {{"border", 12}}, "key PgUp;key PgUp", 0, 0, 14},
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, ReachTheAdapterAndTheTable) {
  const StepCase& c = GetParam();
  HeadlessRun run = run_events(c.events, c.machine);
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  // The table shows the byte; the adapter's registers keep its low six bits.
  EXPECT_EQ(palette(run).at(size_t(c.register_number)), c.value & 0x3F);
  EXPECT_EQ(adapter(run).at("border"), c.border);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", c.value);
  EXPECT_EQ(cells(run, 17 + 4 * c.register_number, 28, 3), digits);
  std::snprintf(digits, sizeof digits, " %02d ", c.border);
  EXPECT_EQ(cells(run, 76, 26, 4), digits);
}

INSTANTIATE_TEST_SUITE_P(Keys, Steps, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Selection, AltBTogglesBlink) {
  HeadlessRun once = run_events("key Alt-B");
  EXPECT_EQ(adapter(once).at("blink"), false);
  HeadlessRun twice = run_events("key Alt-B;key Alt-B");
  EXPECT_EQ(adapter(twice).at("blink"), true);
}

// Every key from the keyboard clicks once its command is done; keys without a
// command buzz first and change nothing.
TEST(Selection, KeysWithoutCommandBuzzThenClick) {
  for (const char* key : {"Z", "F1", "Ctrl-End", "1"}) {
    HeadlessRun run = run_events(std::string("key ") + key);
    ASSERT_EQ(run.end(), "waiting") << key << describe(run);
    std::vector<int> hz = tones(run);
    ASSERT_GE(hz.size(), 2u) << key;
    EXPECT_EQ(hz.back(), ClickHz) << key << ": the click comes last";
    EXPECT_EQ(count_clicks(run), 1) << key;
    EXPECT_GE(count_buzz_tones(run), 1) << key;
    EXPECT_EQ(palette(run), BiosPalette) << key;
    EXPECT_EQ(selected_cell(run), std::make_pair(StartForeground, StartBackground)) << key;
  }
  HeadlessRun moved = run_events("key Right;key Q;key PgUp");
  EXPECT_EQ(count_clicks(moved), 3);
  EXPECT_EQ(count_buzz_tones(moved), 0);
}

// Enter and Ctrl-Home hand the selection to the console driver; only Ctrl-Home
// adds blink. The adapter keeps what the commands left in it.
TEST(Selection, AcceptWritesTheColoursToTheConsole) {
  HeadlessRun enter = run_events("key Enter");
  ASSERT_EQ(enter.end(), "exit") << describe(enter);
  EXPECT_EQ(enter.exit_status, 0);
  EXPECT_NE(enter.stdout_bytes().find("\x1b[40;37m"), std::string::npos) << enter.stdout_bytes();

  HeadlessRun blink = run_events("key Down;key Right;key Ctrl-Home");
  ASSERT_EQ(blink.end(), "exit") << describe(blink);
  EXPECT_NE(blink.stdout_bytes().find("\x1b[44;30;5;1m"), std::string::npos) << blink.stdout_bytes();

  HeadlessRun kept = run_events("key Q;key PgUp;key Alt-B;key Enter");
  ASSERT_EQ(kept.end(), "exit") << describe(kept);
  EXPECT_EQ(palette(kept).at(0), 255 & 0x3F);
  EXPECT_EQ(adapter(kept).at("border"), 1);
  EXPECT_EQ(adapter(kept).at("blink"), false);
}

TEST(Selection, EscPutsTheStartUpSettingsBack) {
  nlohmann::json machine = {{"border", 9}, {"blink", false}};
  HeadlessRun run = run_events("key Q;key W;key PgUp;key Alt-B;key Down;key Esc", machine);
  ASSERT_EQ(run.end(), "exit") << describe(run);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(palette(run), BiosPalette);
  EXPECT_EQ(adapter(run).at("border"), 9);
  EXPECT_EQ(adapter(run).at("blink"), false);
  EXPECT_EQ(run.stdout_bytes().find("\x1b[4"), std::string::npos) << "no colour sequence on cancel";
}

// Accept without an ANSI driver: only the test text reaches DOS, the notice
// stands on the cleared start-up screen, and the adapter keeps what the
// session and the mode set left there (nothing is restored).
TEST(Selection, AcceptWithoutAnsiDriverShowsTheNoticeAndKeepsTheAdapter) {
  HeadlessRun run = run_events("key Q;key PgUp;key Enter", {{"ansi", false}});
  ASSERT_EQ(run.end(), "exit") << describe(run);
  EXPECT_EQ(run.exit_status, 1) << "a refusal at accept";
  EXPECT_EQ(run.stdout_bytes(), " \x1b[1D");
  EXPECT_EQ(adapter(run).at("rows"), 25);
  EXPECT_EQ(adapter(run).at("cursor_shape"), 0x000D);
  EXPECT_EQ(palette(run).at(0), 255 & 0x3F);
  EXPECT_EQ(adapter(run).at("border"), 1);
  // The notice box: a band, the 20 lines, a band.
  for (int row : {1, 22}) {
    EXPECT_EQ(run.cp437_row(row).find('\x03'), size_t(1)) << row << describe(run);
    EXPECT_EQ(run.cp437_row(row).rfind('\x03'), size_t(74)) << row << describe(run);
  }
}

// The chart starts only when the largest screen snapshot (8000 bytes) fits
// in the free memory; otherwise the start-up code's refusal, with nothing
// changed: palette loading, mode, cursor shape and screen as found. The
// command line takes no memory block and runs on any.
TEST(Selection, WithoutMemoryForTheDialoguesTheChartDoesNotStart) {
  const nlohmann::json cell = {{1, 1, 0x1E, int('K')}};
  for (int memory : {0, 5000, 7999}) {
    HeadlessRun run = run_events("key Alt-S", {{"memory", memory}, {"rows", 50}, {"cells", cell}});
    ASSERT_EQ(run.end(), "exit") << memory << describe(run);
    EXPECT_EQ(run.exit_status, 8) << memory;
    EXPECT_EQ(run.stdout_bytes(), "Not enough memory\r\n") << memory;
    EXPECT_EQ(adapter(run).at("palette_loading"), true) << memory << ": not switched off";
    EXPECT_EQ(adapter(run).at("rows"), 50) << memory;
    EXPECT_EQ(adapter(run).at("cursor_shape"), 0x0607) << memory;
    EXPECT_EQ(cells(run, 1, 1, 2), "K ") << memory << ": the screen as it was";
    EXPECT_EQ(run.attribute(1, 1), 0x1E) << memory;
  }
  HeadlessRun enough = run_events("key Alt-T;key Alt-S;key Esc;key Alt-P;key Esc", {{"memory", 8000}});
  EXPECT_EQ(enough.end(), "waiting") << describe(enough);
  HeadlessRun command_line = pigmento::test::run_headless([] {
    HeadlessRequest r;
    r.parameters = {"R5"};
    r.machine = nlohmann::json::object({{"memory", 0}});
    return r;
  }());
  EXPECT_EQ(command_line.exit_status, 0) << describe(command_line);
  EXPECT_EQ(adapter(command_line).at("border"), 5);
}

// A key typed while the title page slides is the loop's first command.
TEST(Selection, KeyDuringIntroIsTheFirstCommand) {
  HeadlessRun run = run_events("wait 500;key Right");
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(selected_cell(run), std::make_pair(StartForeground + 1, StartBackground));
  EXPECT_EQ(adapter(run).at("start_address"), 0);
}

}  // namespace
