// The line editor on an emulated PC, in-process: keys go into the machine's
// keyboard buffer, edit_line runs until a terminating key, and the test looks
// at the text handed back, the terminator, the field on the screen, the
// cursor and the speaker.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/bytes.h"
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "app/lineedit/line_editor.h"
#include "app/startup/app_state.h"
#include "pc/emu/machine.h"

namespace {

constexpr uint16_t ClickHz = 1133;
constexpr uint8_t Fill = 250;

// A run that asks for a key the test did not push is a fault of the editor
// (it should have ended): stop it instead of waiting forever.
struct StopWhenKeysRunOut : emu::MachineHost {
  void keyboard_empty(emu::Machine&, bool) override { throw emu::RunStopped{}; }
};

// Key names as the scripts use them; single characters stand for themselves.
uint16_t key_code(const std::string& name) {
  static const std::map<std::string, uint16_t> keys = {
      {"Enter", 0x1C0D},     {"Esc", 0x011B},        {"Tab", 0x0F09},
      {"Shift-Tab", 0x0F00}, {"Backspace", 0x0E08},  {"Ctrl-Backspace", 0x0E7F},
      {"Space", 0x3920},     {"Up", 0x4800},         {"Down", 0x5000},
      {"Left", 0x4B00},      {"Right", 0x4D00},      {"Home", 0x4700},
      {"End", 0x4F00},       {"Ins", 0x5200},        {"Del", 0x5300},
      {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-Home", 0x7700},
      {"Ctrl-End", 0x7500},  {"Ctrl-E", 0x1205},     {"Ctrl-R", 0x1312},
      {"Ctrl-U", 0x1615},    {"Ctrl-A", 0x1E01},     {"F1", 0x3B00},
      {"PgDn", 0x5100},
  };
  if (name.size() == 1) return uint8_t(name[0]);
  auto it = keys.find(name);
  if (it == keys.end()) ADD_FAILURE() << "unknown key " << name;
  return it == keys.end() ? 0 : it->second;
}

app::FieldText field_text(const std::string& s) {
  app::FieldText t;
  t.assign(s.data(), s.size());
  return t;
}

std::string plain(const app::FieldText& t) {
  return std::string(reinterpret_cast<const char*>(t.bytes), t.length);
}

struct EditResult {
  std::string text;
  app::EditTerminator terminator = 0;
  uint8_t insert_mode = 0;
};

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.set_host(&host_);
    emu::bind_machine(&machine_);
    app::clear_bytes(&app::app_state, sizeof app::app_state);
    app::reset_console_state();
    app::start_console();
    app::seed_random_from_clock();
    app::set_text_mode(259);  // 80 x 50, as in the interactive mode
    app::app_state.blank_line.append_repeated(' ', 80);
  }
  void TearDown() override { emu::bind_machine(nullptr); }

  // Pushes the keys (names separated by blanks) and runs one edit.
  EditResult edit(const std::string& initial, const std::string& keys, uint8_t width = 10,
                  bool brackets = true, uint8_t insert_mode = 0, bool start_at_end = false) {
    std::istringstream in(keys);
    for (std::string name; in >> name;) machine_.push_key(key_code(name));
    tones_before_ = machine_.tones().size();
    app::FieldText text = field_text(initial);
    EditResult result;
    result.insert_mode = insert_mode;
    try {
      app::edit_line(Column, Row, width, 15, 1, brackets, result.insert_mode, start_at_end, text,
                     result.terminator);
    } catch (const emu::RunStopped&) {
      ADD_FAILURE() << "the edit did not end with the keys: " << keys;
    }
    result.text = plain(text);
    return result;
  }

  // The characters of screen row Row from `from` for `count` columns, fill
  // characters shown as '.'.
  std::string screen(int from, int count) const {
    std::string out;
    const uint8_t* memory = machine_.text_memory();
    for (int c = from; c < from + count; ++c) {
      uint8_t ch = memory[(Row - 1) * 160 + (c - 1) * 2];
      out += ch == Fill ? '.' : char(ch);
    }
    return out;
  }
  std::string field(int width) const { return screen(Column - 1, width + 2); }

  uint8_t attribute_at(int column) const {
    return machine_.text_memory()[(Row - 1) * 160 + (column - 1) * 2 + 1];
  }

  int clicks() const { return count_tones(true); }
  int buzz_tones() const { return count_tones(false); }

  static constexpr uint8_t Column = 5;
  static constexpr uint8_t Row = 10;
  emu::Machine machine_;

 private:
  int count_tones(bool click) const {
    int n = 0;
    auto tones = machine_.tones();
    for (size_t i = tones_before_; i < tones.size(); ++i)
      if ((tones[i].hz == ClickHz) == click) ++n;
    return n;
  }
  StopWhenKeysRunOut host_;
  size_t tones_before_ = 0;
};

// One key sequence and what it must give. The cursor is made visible by a
// '#' typed at the end in overwrite mode unless the case says otherwise.
struct KeyCase {
  const char* name;
  const char* initial;
  const char* keys;
  uint8_t width;
  uint8_t insert_mode;
  const char* expected;
};

// Cursor moves, typing in both modes and the edges of the text.
const KeyCase kEditingCases[] = {
    {"overwrite_replaces_first", "123", "X Enter", 3, 0, "X23"},
    {"insert_pushes_last_out_of_full_field", "123", "X Enter", 3, 1, "X12"},
    {"insert_in_middle", "ac", "Right b Enter", 5, 1, "abc"},
    {"typing_past_field_is_dropped", "", "a b c d Enter", 3, 0, "abc"},
    {"insert_past_field_is_dropped", "", "a b c d Enter", 3, 1, "abc"},
    {"end_then_type_appends", "ab", "End c Enter", 5, 0, "abc"},
    {"home_after_end", "abc", "End Home # Enter", 5, 0, "#bc"},
    {"left_at_start_stays", "abc", "Left Left # Enter", 5, 0, "#bc"},
    {"right_stops_after_text", "ab", "Right Right Right Right # Enter", 5, 0, "ab#"},
    {"backspace_deletes_before_cursor", "abc", "End Backspace Enter", 5, 0, "ab"},
    {"backspace_at_start_does_nothing", "abc", "Backspace # Enter", 5, 0, "#bc"},
    {"del_deletes_under_cursor", "abc", "Right Del Enter", 5, 0, "ac"},
    {"del_after_text_does_nothing", "abc", "End Del Enter", 5, 0, "abc"},
    {"ctrl_home_deletes_to_start", "abcdef", "Right Right Right Ctrl-Home # Enter", 8, 0, "#ef"},
    {"ctrl_end_deletes_to_end", "abcdef", "Right Right Ctrl-End # Enter", 8, 0, "ab#"},
    {"ctrl_e_erases", "abcdef", "Right Ctrl-E # Enter", 8, 0, "#"},
    // Word moves: blank and comma separate, a run of both is one gap.
    {"ctrl_left_from_c_to_a", "AB ,CD", "Right Right Right Right Ctrl-Left # Enter", 8, 0, "#B ,CD"},
    {"ctrl_left_from_d_to_c", "AB ,CD", "End Left Ctrl-Left # Enter", 8, 0, "AB ,#D"},
    {"ctrl_left_with_no_word_before", "AB", "Right Ctrl-Left Ctrl-Left # Enter", 8, 0, "#B"},
    {"ctrl_right_from_a_to_c", "AB ,CD", "Ctrl-Right # Enter", 8, 0, "AB ,#D"},
    {"ctrl_right_on_last_char_stays", "AB ,CD", "End Left Ctrl-Right # Enter", 8, 0, "AB ,C#"},
    {"ctrl_right_over_trailing_blanks_stops_on_last", "AB  ", "Right Right Ctrl-Right # Enter", 8, 0,
     "AB #"},
    {"ctrl_right_after_last_word_goes_past_text", "AB CD", "Right Right Right Ctrl-Right # Enter", 8,
     0, "AB CD#"},
    // Ctrl-Backspace: only the blank separates.
    {"ctrl_backspace_on_word", "one two three", "Right Right Right Right Right Ctrl-Backspace # Enter",
     15, 0, "one t#ree"},
    {"ctrl_backspace_on_blank", "one two three", "Right Right Right Ctrl-Backspace # Enter", 15, 0,
     "one#hree"},
    {"ctrl_backspace_comma_is_part_of_word", "a,b c", "Ctrl-Backspace # Enter", 8, 0, "#"},
    // The cursor would stand beyond the shortened text: it goes right after it.
    {"ctrl_backspace_inside_last_word", "one two", "End Left Ctrl-Backspace # Enter", 10, 0, "one #"},
    // Right after the text the cursor counts as on a word: the last one goes.
    {"ctrl_backspace_after_text_deletes_last_word", "one two", "End Ctrl-Backspace # Enter", 10, 0,
     "one #"},
    {"ctrl_backspace_after_trailing_blank_does_nothing", "one ", "End Ctrl-Backspace # Enter", 10, 0,
     "one #"},
    // Keys without meaning change nothing.
    {"control_character_is_refused", "ab", "Ctrl-A # Enter", 5, 0, "#b"},
    {"unknown_extended_key_is_refused", "ab", "F1 PgDn # Enter", 5, 0, "#b"},
};

class KeySequence : public LineEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequence, GivesText) {
  const KeyCase& c = GetParam();
  EditResult r = edit(c.initial, c.keys, c.width, true, c.insert_mode);
  EXPECT_EQ(r.text, c.expected) << "keys: " << c.keys;
  EXPECT_EQ(r.terminator, 13);
  // What the field shows is the text, then fill characters.
  std::string shown = field(c.width);
  std::string want = "[" + std::string(c.expected) + std::string(c.width - strlen(c.expected), '.') + "]";
  EXPECT_EQ(shown, want) << "keys: " << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySequence, ::testing::ValuesIn(kEditingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The six terminators; the caller's text changes on all but Esc.
struct TerminatorCase {
  const char* key;
  app::EditTerminator terminator;
  const char* expected;
};
const TerminatorCase kTerminators[] = {
    {"Enter", 13, "xbc"}, {"Tab", 9, "xbc"}, {"Shift-Tab", -15, "xbc"},
    {"Up", -72, "xbc"},   {"Down", -80, "xbc"}, {"Esc", 27, "abc"},
};

class Terminator : public LineEditorTest, public ::testing::WithParamInterface<TerminatorCase> {};

TEST_P(Terminator, EndsEditWithItsCode) {
  const TerminatorCase& c = GetParam();
  EditResult r = edit("abc", std::string("x ") + c.key, 5);
  EXPECT_EQ(r.terminator, c.terminator);
  EXPECT_EQ(r.text, c.expected);
  EXPECT_EQ(field(5), std::string("[") + c.expected + "..]") << "the field shows what it keeps";
  EXPECT_EQ(machine_.adapter().cursor_shape, app::CursorHidden) << "the cursor is hidden at the end";
}

INSTANTIATE_TEST_SUITE_P(Keys, Terminator, ::testing::ValuesIn(kTerminators),
                         [](const auto& info) {
                           std::string n = info.param.key;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST_F(LineEditorTest, EmptyTextAtEndShowsFillCharactersAndCursorInFirstCell) {
  machine_.push_key(key_code("Enter"));
  app::FieldText text;
  app::EditTerminator t = 0;
  uint8_t mode = 0;
  app::edit_line(Column, Row, 6, 15, 2, true, mode, true, text, t);
  EXPECT_EQ(field(6), "[......]");
  EXPECT_EQ(machine_.cursor(), std::make_pair(int(Column), int(Row)));
  EXPECT_EQ(attribute_at(Column), 0x2F) << "the field is drawn in its colours, 15 on 2";
}

TEST_F(LineEditorTest, WithoutBracketsTheNeighbourCellsStayUntouched) {
  EditResult r = edit("12", "Del Del Del Enter", 3, false);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(screen(Column - 1, 5), " ... ");
}

TEST_F(LineEditorTest, StartAtEndPutsCursorAfterText) {
  EditResult r = edit("C:\\", "S E T Enter", 20, true, 0, true);
  EXPECT_EQ(r.text, "C:\\SET");
}

TEST_F(LineEditorTest, UndoBringsBackErasedTextAndStaysTheSame) {
  EXPECT_EQ(edit("hello", "Ctrl-E Ctrl-U Enter").text, "hello");
  EXPECT_EQ(edit("hello", "Ctrl-E Ctrl-U Ctrl-U Enter").text, "hello");
  // Ctrl-U puts the cursor after the text.
  EXPECT_EQ(edit("hello", "Ctrl-E x Ctrl-U ! Enter").text, "hello!");
}

TEST_F(LineEditorTest, RestoreShowsCallersTextAndKeepsUndo) {
  // Ctrl-End stored "abcdef" as undo; Ctrl-R shows the caller's text; Ctrl-U
  // then still gives the undo text stored last.
  EXPECT_EQ(edit("abcdef", "x y Ctrl-R Enter").text, "abcdef");
  EXPECT_EQ(edit("abcdef", "x y Home Ctrl-End Ctrl-R Home Del Ctrl-U Enter").text, "xycdef");
}

TEST_F(LineEditorTest, CtrlHomeAtStartLeavesUndoAndCtrlEndAlwaysReplacesIt) {
  // Undo starts as the caller's text; Ctrl-Home at position 1 does not touch it.
  EXPECT_EQ(edit("abc", "x Home Ctrl-Home Ctrl-U Enter").text, "abc");
  // Ctrl-End after the text deletes nothing but stores the working text.
  EXPECT_EQ(edit("abc", "x End Ctrl-End Ctrl-U Enter").text, "xbc");
}

TEST_F(LineEditorTest, EscAfterEditsShowsCallersTextAgain) {
  EditResult r = edit("abc", "Ctrl-E z z Esc", 5);
  EXPECT_EQ(r.terminator, 27);
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(field(5), "[abc..]");
}

TEST_F(LineEditorTest, InsToggleIsKeptForTheCaller) {
  EditResult r = edit("ab", "Ins Enter", 5, true, 0);
  EXPECT_EQ(r.insert_mode, 1);
  r = edit("ab", "Ins Ins Ins Enter", 5, true, 1);
  EXPECT_EQ(r.insert_mode, 0);
}

TEST_F(LineEditorTest, CursorShapeFollowsTheMode) {
  // Ins then an unterminated run: the shape in force while the key is read.
  machine_.push_key(key_code("Ins"));
  app::FieldText text = field_text("ab");
  app::EditTerminator t = 0;
  uint8_t mode = 0;
  try {
    app::edit_line(Column, Row, 5, 15, 1, true, mode, false, text, t);
    ADD_FAILURE() << "the edit should still be waiting";
  } catch (const emu::RunStopped&) {
  }
  EXPECT_EQ(machine_.adapter().cursor_shape, app::CursorBlock);
  machine_.push_key(key_code("Enter"));
  mode = 0;
  try {
    app::edit_line(Column, Row, 5, 15, 1, true, mode, false, text, t);
  } catch (const emu::RunStopped&) {
    ADD_FAILURE();
  }
  EXPECT_EQ(machine_.adapter().cursor_shape, app::CursorHidden);
}

// Only printable characters click; refused keys buzz; editing keys are silent.
TEST_F(LineEditorTest, SoundRules) {
  edit("", "a b c d Enter", 3);
  EXPECT_EQ(clicks(), 4) << "a character past the field still clicks";
  EXPECT_EQ(buzz_tones(), 0);

  edit("abc", "Left Right Home End Del Backspace Ctrl-Left Ctrl-Right Ctrl-Backspace Ctrl-E "
              "Ctrl-U Ctrl-R Ctrl-Home Ctrl-End Ins Tab", 5);
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(buzz_tones(), 0);

  edit("abc", "Ctrl-A Enter", 5);
  EXPECT_EQ(clicks(), 0);
  EXPECT_GE(buzz_tones(), 1);
  edit("abc", "F1 Enter", 5);
  EXPECT_EQ(clicks(), 0);
  EXPECT_GE(buzz_tones(), 1);
}

// A text longer than the field is shown and kept whole; typing stops at the
// field's last cell.
TEST_F(LineEditorTest, LongTextIsKeptWhole) {
  EditResult r = edit("abcdefgh", "End x Home y Enter", 5);
  EXPECT_EQ(r.text, "ybcdefgh");
  EXPECT_EQ(screen(Column - 1, 10), "[ybcde]gh ") << "the bracket stands over the run-on text";
}

// The fill character never lands on the closing bracket: Del and Backspace
// at the end of a full field leave it standing.
TEST_F(LineEditorTest, DelAfterFullFieldKeepsBracket) {
  EditResult r = edit("abc", "End Del Enter", 3);
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(field(3), "[abc]");
  // The cell after an unbracketed field belongs to someone else.
  machine_.poke(0xB800, uint16_t((Row - 1) * 160 + (Column + 1) * 2), 'Z');
  r = edit("12", "End Del Del Enter", 2, false);
  EXPECT_EQ(screen(Column, 3), "12Z");
}

// Deleting from a text that ran over the bracket puts the bracket back.
TEST_F(LineEditorTest, ShorteningLongTextRestoresBracket) {
  EXPECT_EQ((edit("abcdef", "End Backspace Backspace Enter", 4), field(4)), "[abcd]");
  EXPECT_EQ((edit("abcdef", "Ctrl-E Enter", 4), field(4)), "[....]");
  EXPECT_EQ((edit("abcdef", "Right Ctrl-End Enter", 4), field(4)), "[a...]");
}

}  // namespace
