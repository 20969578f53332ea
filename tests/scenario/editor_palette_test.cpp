// Alt-P, Alt-R and Alt-T: typed palette values and border, the prompt, the
// editors' fields, and the screen put back afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor_support.h"

namespace {

using namespace editor_test;

std::string value_text(int v) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", v);
  return digits;
}

// Palette entries: the register's value after the script, and the palette
// table showing it. "Ctrl-E" empties the three-cell field first.
struct PaletteCase {
  const char* name;
  const char* events;
  std::vector<int> expected;  // the 16 registers
};

std::vector<int> bios_with(std::initializer_list<std::pair<int, int>> changes) {
  std::vector<int> p = BiosPalette;
  for (auto [r, v] : changes) p[size_t(r)] = v;
  return p;
}

const PaletteCase kPaletteCases[] = {
    {"letter_s_selects_register_9", "key Alt-P;key S;key Ctrl-E;text 12;key Enter", bios_with({{9, 12}})},
    {"ctrl_s_selects_register_9_too", "key Alt-P;key Ctrl-S;key Ctrl-E;text 12;key Enter",
     bios_with({{9, 12}})},
    {"lower_case_letter_at_prompt", "key Alt-P;key w;key Ctrl-E;text 200;key Enter", bios_with({{1, 200}})},
    {"255_is_taken", "key Alt-P;key Q;key Ctrl-E;text 255;key Enter", bios_with({{0, 255}})},
    {"256_is_refused", "key Alt-P;key W;key Ctrl-E;text 256;key Enter", BiosPalette},
    {"minus_one_is_refused", "key Alt-P;key W;key Ctrl-E;text -1;key Enter", BiosPalette},
    {"letters_give_0", "key Alt-P;key K;key Ctrl-E;text ab;key Enter", bios_with({{15, 0}})},
    {"erased_field_gives_0", "key Alt-P;key K;key Ctrl-E;key Enter", bios_with({{15, 0}})},
    {"hex_value", "key Alt-P;key K;key Ctrl-E;text $2A;key Enter", bios_with({{15, 42}})},
    {"overwrite_mode_at_start", "key Alt-P;key K;text 1;key Enter", bios_with({{15, 163}})},
    {"tab_from_15_goes_to_0", "key Alt-P;key K;key Tab;key Ctrl-E;text 33;key Enter",
     bios_with({{0, 33}})},
    {"shift_tab_from_0_goes_to_15", "key Alt-P;key Q;key Shift-Tab;key Ctrl-E;text 33;key Enter",
     bios_with({{15, 33}})},
    {"tab_confirms_each_value",
     "key Alt-P;key Q;key Ctrl-E;text 9;key Tab;key Ctrl-E;text 8;key Tab;key Enter",
     bios_with({{0, 9}, {1, 8}})},
    {"up_and_down_keep_the_register",
     "key Alt-P;key E;key Ctrl-E;text 40;key Up;key Ctrl-E;text 41;key Down;key Enter",
     bios_with({{2, 41}})},
    {"esc_in_field_puts_every_register_back",
     "key Alt-P;key R;key Ctrl-E;text 11;key Tab;key Ctrl-E;text 22;key Tab;key Esc", BiosPalette},
    {"esc_at_prompt_changes_nothing", "key Alt-P;key Esc", BiosPalette},
    {"other_key_at_prompt_changes_nothing", "key Alt-P;key Z", BiosPalette},
    // The extended key's scan code is taken by the prompt: PgDn does not reach
    // the loop, so the border stays.
    {"extended_key_at_prompt_is_swallowed", "key Alt-P;key PgDn", BiosPalette},
    {"ins_at_start_of_field_inserts", "key Alt-P;key W;key Ins;key Right;text 5;key Enter",
     bios_with({{1, 50}})},
};

class PaletteEditor : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteEditor, LeavesPalette) {
  const PaletteCase& c = GetParam();
  HeadlessRun run = run_events(c.events);
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  // The table shows the bytes; the adapter's registers keep their low six bits.
  std::vector<int> in_adapter = c.expected;
  for (int& v : in_adapter) v &= 0x3F;
  EXPECT_EQ(palette(run), in_adapter);
  EXPECT_EQ(adapter(run).at("border"), 0);
  for (int r = 0; r < 16; ++r)
    EXPECT_EQ(cells(run, 17 + 4 * r, 28, 3), value_text(c.expected[size_t(r)])) << "register " << r;
  EXPECT_EQ(run.attribute(17, 28), 0x6A) << "the values are shown in the table's colours again";
}

INSTANTIATE_TEST_SUITE_P(Scripts, PaletteEditor, ::testing::ValuesIn(kPaletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While a field is open: the prompt is gone, the editing help is in the side
// panel, the field stands in the value cell in white on blue.
TEST(PaletteEditorScreen, FieldAndHelpWhileEditing) {
  HeadlessRun run = run_events("key Alt-P;key S");
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 53, 28, 3), "057");
  EXPECT_EQ(run.attribute(53, 28), 0x1F);
  EXPECT_EQ(run.screen_row(4).substr(run.screen_row(4).find("EDITTING")), "EDITTING HELP:║");
  EXPECT_EQ(cells(run, 67, 9, 13), "Tab Shift-Tab");
  EXPECT_EQ(run.attribute(67, 9), 0x1E);
  EXPECT_EQ(adapter(run).at("cursor_shape"), 0x070D) << "overwrite mode: the bottom cursor";
}

TEST(PaletteEditorScreen, PromptOverTheFiller) {
  HeadlessRun run = run_events("key Alt-P");
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 66, 10, 14), "Which palette ");
  EXPECT_EQ(cells(run, 66, 11, 14), " do you wanna ");
  EXPECT_EQ(cells(run, 66, 12, 14), "  change?     ");
  EXPECT_EQ(cells(run, 66, 14, 14), "   QWERTYUI   ");
  EXPECT_EQ(cells(run, 66, 15, 14), "   ASDFGHJK   ");
  EXPECT_EQ(cells(run, 66, 2, 14), "\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF");
  EXPECT_EQ(run.attribute(66, 10) & 0x0F, 14) << "the prompt is yellow";
  EXPECT_LT(run.attribute(66, 10) >> 4, 7) << "on a background 0-6";
}

// After every editor the chart and the side panel are as before it opened.
TEST(PaletteEditorScreen, ScreenComesBack) {
  HeadlessRun before = run_events("key Z");
  for (const char* events : {"key Alt-P;key Z", "key Alt-P;key S;key Enter", "key Alt-P;key S;key Esc",
                             "key Alt-R;key Enter", "key Alt-T"}) {
    HeadlessRun after = run_events(events);
    ASSERT_EQ(after.end(), "waiting") << events << describe(after);
    for (int row = 1; row <= 30; ++row) {
      if (row == 12 || row == 14) continue;  // ticker and clock move on
      std::string a = before.cp437_row(row), b = after.cp437_row(row);
      EXPECT_EQ(a.substr(0, 64), b.substr(0, 64)) << events << " row " << row;
      if (row <= 24) {
        EXPECT_EQ(a.substr(64), b.substr(64)) << events << " row " << row;
      }
      for (int column = 1; column <= 64 && row <= 24; ++column)
        EXPECT_EQ(before.attribute(column, row), after.attribute(column, row))
            << events << " " << column << "," << row;
    }
    EXPECT_EQ(adapter(after).at("cursor_shape"), 0x7777) << events;
  }
}

// The border entry: 0-63, an empty field gives 0, Esc keeps the old border.
struct BorderCase {
  const char* name;
  const char* events;
  int border;
};
const BorderCase kBorderCases[] = {
    {"twelve", "key Alt-R;key Ctrl-E;text 12;key Enter", 12},
    {"sixty_three", "key Alt-R;key Ctrl-E;text 63;key Enter", 63},
    {"sixty_four_keeps_old", "key Alt-R;key Ctrl-E;text 64;key Enter", 5},
    {"empty_gives_zero", "key Alt-R;key Ctrl-E;key Enter", 0},
    {"letters_give_zero", "key Alt-R;key Ctrl-E;text xy;key Enter", 0},
    {"esc_keeps_old", "key Alt-R;key Ctrl-E;text 40;key Esc", 5},
    {"tab_takes_value", "key Alt-R;key Ctrl-E;text 40;key Tab", 40},
    {"up_takes_value", "key Alt-R;key Ctrl-E;text 41;key Up", 41},
    {"overwrite_at_start", "key Alt-R;text 3;key Enter", 35},
    {"hex", "key Alt-R;key Ctrl-E;text $F;key Enter", 15},
};

class BorderEditor : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderEditor, LeavesBorder) {
  const BorderCase& c = GetParam();
  HeadlessRun run = run_events(c.events, {{"border", 5}});
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(adapter(run).at("border"), c.border);
  char field[8];
  std::snprintf(field, sizeof field, " %02d ", c.border);
  EXPECT_EQ(cells(run, 76, 26, 4), field) << "the field shows the border over the brackets";
  EXPECT_EQ(run.attribute(76, 26), 0x6E);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BorderEditor, ::testing::ValuesIn(kBorderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BorderEditorScreen, BracketedFieldAndPrompt) {
  HeadlessRun run = run_events("key Alt-R", {{"border", 5}});
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(cells(run, 76, 26, 4), "[05]");
  EXPECT_EQ(run.attribute(77, 26), 0x1F);
  EXPECT_EQ(cells(run, 66, 12, 14), "Enter border #");
  EXPECT_EQ(cells(run, 66, 13, 14), " (Range 0-63) ");
}

// The insert mode chosen in the palette field holds for later palette fields;
// the border field starts in overwrite mode all the same.
TEST(SharedInsertMode, PaletteFieldKeepsItBorderFieldDoesNot) {
  HeadlessRun run = run_events(
      "key Alt-P;key W;key Ins;key Esc;"            // insert mode on, nothing changed
      "key Alt-P;key W;key Right;text 5;key Enter;"  // "001": insert gives 050
      "key Alt-R;text 3;key Enter",                  // "12": overwrite gives 32
      {{"border", 12}});
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(palette(run).at(1), 50);
  EXPECT_EQ(adapter(run).at("border"), 32);
}

// Alt-T: the BIOS's default palette and border 0; the screen stays.
TEST(Reset, DefaultPaletteAndBorderZero) {
  HeadlessRun run = run_events("key Q;key Q;key Ctrl-K;key PgUp;key PgUp;key Alt-T",
                               {{"palette", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}});
  ASSERT_EQ(run.end(), "waiting") << describe(run);
  EXPECT_EQ(palette(run), BiosPalette);
  EXPECT_EQ(adapter(run).at("border"), 0);
  EXPECT_EQ(adapter(run).at("rows"), 50);
  EXPECT_EQ(adapter(run).at("palette_loading"), false) << "later mode sets keep the palette again";
  EXPECT_EQ(cells(run, 76, 26, 4), " 00 ");
  for (int r = 0; r < 16; ++r) EXPECT_EQ(cells(run, 17 + 4 * r, 28, 3), value_text(BiosPalette[size_t(r)]));
  EXPECT_EQ(selected_cell(run), std::make_pair(StartForeground, StartBackground));
}

// The blink switch the user chose survives the reset's mode set, and Alt-B
// goes on from it.
TEST(Reset, KeepsTheChosenBlink) {
  HeadlessRun off = run_events("key Alt-B;key Alt-T");
  EXPECT_EQ(adapter(off).at("blink"), false);
  HeadlessRun on_again = run_events("key Alt-B;key Alt-T;key Alt-B");
  EXPECT_EQ(adapter(on_again).at("blink"), true);
  HeadlessRun accepted = run_events("key Alt-B;key Alt-T;key Enter");
  EXPECT_EQ(adapter(accepted).at("blink"), false);
}

}  // namespace

namespace {

using namespace editor_test;

// A click on a value cell opens the field on that register without the
// prompt; a click on the help panel's palette line opens it on register 0.
struct ClickCase {
  const char* name;
  const char* click;
  int register_number;
};
const ClickCase kPaletteClicks[] = {
    {"value_cell_of_register_15", "click left 78 28", 15},
    {"first_column_of_register_15", "click left 77 28", 15},
    {"value_cell_of_register_3", "click right 29 28", 3},
    {"help_panel_palette_line", "click left 10 35", 0},
};

class PaletteClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PaletteClick, OpensTheFieldOnTheRegister) {
  const ClickCase& c = GetParam();
  // Z ends the intro, which reads no pointer, and only buzzes.
  HeadlessRun open = run_events(std::string("key Z;") + c.click);
  ASSERT_EQ(open.end(), "waiting") << describe(open);
  EXPECT_EQ(open.attribute(17 + 4 * c.register_number, 28), 0x1F) << "the field is open";
  EXPECT_NE(cells(open, 66, 10, 14), "Which palette ") << "no prompt";
  EXPECT_EQ(cells(open, 66, 4, 14), "EDITTING HELP:");

  HeadlessRun typed = run_events(std::string("key Z;") + c.click + ";key Ctrl-E;text 9;key Enter");
  ASSERT_EQ(typed.end(), "waiting") << describe(typed);
  EXPECT_EQ(palette(typed).at(size_t(c.register_number)), 9);
  EXPECT_EQ(count_clicks(typed), 2) << "the click of Z and of the typed digit; the mouse makes none";
}

INSTANTIATE_TEST_SUITE_P(Clicks, PaletteClick, ::testing::ValuesIn(kPaletteClicks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
