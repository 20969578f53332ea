// The input script language: every key name gives the character and scan
// code of a US PC keyboard, `text` maps UTF-8 to code page 437, and errors
// name the file and line.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/script.h"

namespace pigmento::headless {
namespace {

// Feeds script text to `parse_script`, `parse_inline_script` and `key_by_name` and compares what
// comes back with tables written by hand. A good script returns its events in script order, and
// the tests read their kind, key word, pointer fields, waiting time and line number. A bad script
// must throw `ScriptError`, whose line number and message are then checked. The shared tables are
// constant and each test parses afresh, so the tests may run in any order.
struct KeyCase {
  const char* name;
  // A zero low byte stands for a key without a character, as in 0x4800 for Up, and a zero high
  // byte for a character without a key, as in 0x0082 for é.
  uint16_t key;  // scan code x 256 + character
};

// Every key name of the script language (the keyboard BIOS's words).
constexpr KeyCase kNamedKeys[] = {
    {"Enter", 0x1C0D},      {"Esc", 0x011B},        {"Tab", 0x0F09},       {"Shift-Tab", 0x0F00},
    {"Backspace", 0x0E08},  {"Ctrl-Backspace", 0x0E7F}, {"Space", 0x3920}, {"Up", 0x4800},
    {"Down", 0x5000},       {"Left", 0x4B00},       {"Right", 0x4D00},     {"Home", 0x4700},
    {"End", 0x4F00},        {"PgUp", 0x4900},       {"PgDn", 0x5100},      {"Ins", 0x5200},
    {"Del", 0x5300},        {"Ctrl-Left", 0x7300},  {"Ctrl-Right", 0x7400}, {"Ctrl-Home", 0x7700},
    {"Ctrl-End", 0x7500},   {"F1", 0x3B00},         {"F2", 0x3C00},        {"F3", 0x3D00},
    {"F4", 0x3E00},         {"F5", 0x3F00},         {"F6", 0x4000},        {"F7", 0x4100},
    {"F8", 0x4200},         {"F9", 0x4300},         {"F10", 0x4400},
    // The enhanced keyboard's: F11 and F12, Ctrl with PgUp and PgDn; Ctrl-Enter
    // is character 0Ah on the Enter key.
    {"F11", 0x8500},        {"F12", 0x8600},        {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},
    {"Ctrl-Enter", 0x1C0A},
    // Alt gives the letter's scan code and no character.
    {"Alt-A", 0x1E00}, {"Alt-B", 0x3000}, {"Alt-C", 0x2E00}, {"Alt-D", 0x2000}, {"Alt-E", 0x1200},
    {"Alt-F", 0x2100}, {"Alt-G", 0x2200}, {"Alt-H", 0x2300}, {"Alt-I", 0x1700}, {"Alt-J", 0x2400},
    {"Alt-K", 0x2500}, {"Alt-L", 0x2600}, {"Alt-M", 0x3200}, {"Alt-N", 0x3100}, {"Alt-O", 0x1800},
    {"Alt-P", 0x1900}, {"Alt-Q", 0x1000}, {"Alt-R", 0x1300}, {"Alt-S", 0x1F00}, {"Alt-T", 0x1400},
    {"Alt-U", 0x1600}, {"Alt-V", 0x2F00}, {"Alt-W", 0x1100}, {"Alt-X", 0x2D00}, {"Alt-Y", 0x1500},
    {"Alt-Z", 0x2C00},
    // Ctrl gives the letter's scan code and the control character 1-26.
    {"Ctrl-A", 0x1E01}, {"Ctrl-B", 0x3002}, {"Ctrl-C", 0x2E03}, {"Ctrl-D", 0x2004}, {"Ctrl-E", 0x1205},
    {"Ctrl-F", 0x2106}, {"Ctrl-G", 0x2207}, {"Ctrl-H", 0x2308}, {"Ctrl-I", 0x1709}, {"Ctrl-J", 0x240A},
    {"Ctrl-K", 0x250B}, {"Ctrl-L", 0x260C}, {"Ctrl-M", 0x320D}, {"Ctrl-N", 0x310E}, {"Ctrl-O", 0x180F},
    {"Ctrl-P", 0x1910}, {"Ctrl-Q", 0x1011}, {"Ctrl-R", 0x1312}, {"Ctrl-S", 0x1F13}, {"Ctrl-T", 0x1414},
    {"Ctrl-U", 0x1615}, {"Ctrl-V", 0x2F16}, {"Ctrl-W", 0x1117}, {"Ctrl-X", 0x2D18}, {"Ctrl-Y", 0x1519},
    {"Ctrl-Z", 0x2C1A},
};

// Single printable characters: unshifted and shifted keys of the US layout.
constexpr KeyCase kCharacterKeys[] = {
    {"a", 0x1E61}, {"A", 0x1E41}, {"z", 0x2C7A}, {"Z", 0x2C5A}, {"m", 0x326D}, {"q", 0x1071},
    {"1", 0x0231}, {"!", 0x0221}, {"2", 0x0332}, {"@", 0x0340}, {"0", 0x0B30}, {")", 0x0B29},
    {"-", 0x0C2D}, {"_", 0x0C5F}, {"=", 0x0D3D}, {"+", 0x0D2B}, {"[", 0x1A5B}, {"}", 0x1B7D},
    {"\\", 0x2B5C}, {"|", 0x2B7C}, {";", 0x273B}, {":", 0x273A}, {"'", 0x2827}, {"\"", 0x2822},
    {"`", 0x2960}, {"~", 0x297E}, {",", 0x332C}, {"<", 0x333C}, {".", 0x342E}, {">", 0x343E},
    {"/", 0x352F}, {"?", 0x353F}, {"$", 0x0524}, {"^", 0x075E},
    // Characters without a key come typed on the keypad: scan code 0.
    {"\xC3\xA9", 0x0082},      // é
    {"\xE2\x96\x88", 0x00DB},  // █
    {"\xC3\x9F", 0x00E1},      // ß
};

// The name passed here comes back as the `test.txt:` prefix that the error test expects, so the
// two have to change together.
std::vector<Event> parse(const std::string& text) { return parse_script(text, "test.txt"); }

TEST(ScriptKeys, EveryNamedKeyGivesTheUsKeyboardWord) {
  for (const KeyCase& c : kNamedKeys) {
    // Going through a script line tests the `key` statement along with the name; the line has no
    // newline, so the parser must accept a last line without one.
    const auto events = parse(std::string("key ") + c.name);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].kind, Event::Kind::Key) << c.name;
    EXPECT_EQ(events[0].key, c.key) << c.name << ": scan x 256 + character";
  }
}

TEST(ScriptKeys, PrintableCharactersGiveTheirKey) {
  for (const KeyCase& c : kCharacterKeys) {
    const auto key = key_by_name(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(*key, c.key) << c.name;
  }
  // Every printable ASCII character is on the keyboard: a scan code, and
  // the character itself.
  for (char ch = '!'; ch <= '~'; ++ch) {
    // The loop runs from 21h to 7Eh; the blank, 20h, is left out and is covered as `Space` among
    // the named keys.
    const auto key = key_by_name(std::string(1, ch));
    ASSERT_TRUE(key.has_value()) << ch;
    EXPECT_EQ(*key & 0xFF, uint8_t(ch));
    EXPECT_NE(*key >> 8, 0) << ch << " has a key on the US keyboard";
  }
}

TEST(ScriptKeys, NamesIgnoreCaseButCharactersDoNot) {
  // An empty optional compares unequal to a value, so a name that is not found fails here without
  // being dereferenced.
  EXPECT_EQ(key_by_name("enter"), 0x1C0D);
  EXPECT_EQ(key_by_name("alt-p"), 0x1900);
  EXPECT_EQ(key_by_name("CTRL-HOME"), 0x7700);
  // Both are scan code 1Eh, with characters 61h and 41h: folding the case of a single character
  // would make the two words equal.
  EXPECT_NE(key_by_name("a"), key_by_name("A"));
}

TEST(ScriptKeys, CtrlBreakIsItsOwnEvent) {
  const auto events = parse("key Ctrl-Break");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::CtrlBreak);
  // Ctrl-Break has no key word, so the parser has to recognise it apart from this lookup.
  EXPECT_FALSE(key_by_name("Ctrl-Break").has_value());
}

TEST(ScriptText, TypesEachCharacterOfTheRestOfTheLine) {
  // "Hi é!", DEL, then a blank: the rest of the line, trailing blank included.
  const auto events = parse("text Hi \xC3\xA9!\x7F \n");
  // The one blank after `text` separates and is not typed. The two bytes of é become one event,
  // DEL becomes the word of Ctrl-Backspace, and the last blank gives a second 0x3920: seven events
  // from eight bytes.
  const std::vector<uint16_t> want = {0x2348, 0x1769, 0x3920, 0x0082, 0x0221, 0x0E7F, 0x3920};
  ASSERT_EQ(events.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(events[i].kind, Event::Kind::Key);
    EXPECT_EQ(events[i].key, want[i]) << "character " << i;
    EXPECT_EQ(events[i].line, 1);
  }
}

TEST(ScriptText, MapsUtf8ToCodePage437) {
  struct {
    const char* utf8;
    uint8_t byte;
  } cases[] = {
      {"\xC3\x87", 0x80},      // Ç
      {"\xE2\x95\x94", 0xC9},  // ╔
      {"\xCE\xA3", 0xE4},      // Σ
      {"\xCE\xB5", 0xEE},      // ε
      {"\xE2\x96\xA0", 0xFE},  // ■
      {"\xC2\xA0", 0xFF},      // no-break space
      {"\xE2\x98\xBA", 0x01},  // ☺, the picture of byte 1
      {"\xE2\x8C\x82", 0x7F},  // ⌂, the picture of 127
  };
  for (const auto& c : cases) {
    const auto events = parse(std::string("text ") + c.utf8);
    ASSERT_EQ(events.size(), 1u) << c.utf8;
    // The 16-bit word is compared with an 8-bit value, so a scan code in the high byte would fail
    // as well as a wrong character.
    EXPECT_EQ(events[0].key, c.byte) << c.utf8 << ": the byte, typed without a scan code";
  }
}

TEST(ScriptPointer, ClicksHoldsAndMovesInDriverUnits) {
  const auto events = parse(
      "click left 1 1\n"
      "click right 80 50\n"
      "click both 10 3\n"
      "hold left 5 7 4\n"
      "move 2 2\n");
  ASSERT_EQ(events.size(), 5u);
  // Script columns and rows count from 1 and a cell is 8 units wide and high, so cell 1 1 is the
  // point 0,0 and column 80, row 50 is 632,392.
  EXPECT_EQ(events[0].x, 0);
  EXPECT_EQ(events[0].y, 0);
  // Buttons are bits, 1 for left and 2 for right, so `both` is 3 and a plain `move` has 0.
  EXPECT_EQ(events[0].buttons, 1);
  EXPECT_EQ(events[0].polls, 1u);
  EXPECT_EQ(events[1].x, 79 * 8);
  EXPECT_EQ(events[1].y, 49 * 8);
  EXPECT_EQ(events[1].buttons, 2);
  EXPECT_EQ(events[2].buttons, 3);
  EXPECT_EQ(events[3].x, 4 * 8);
  EXPECT_EQ(events[3].y, 6 * 8);
  EXPECT_EQ(events[3].polls, 4u);
  EXPECT_EQ(events[4].kind, Event::Kind::Pointer);
  EXPECT_EQ(events[4].buttons, 0);
  for (const Event& e : events) EXPECT_EQ(e.kind, Event::Kind::Pointer);
}

TEST(ScriptLines, CommentsBlankLinesAndLineEnds) {
  const auto events = parse(
      "# a comment\n"
      "\n"
      "   key Esc\r\n"
      "wait 250\r\n"
      "\t# indented comment\n"
      "key Enter");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, 0x011B);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].kind, Event::Kind::Wait);
  EXPECT_EQ(events[1].ms, 250u);
  EXPECT_EQ(events[2].line, 6);
}

TEST(ScriptLines, InlineFormSplitsAtSemicolons) {
  const auto events = parse_inline_script("key Down; key Down ;wait 100;  text ab  ;key Enter");
  // Six events from five statements, as `text ab` gives two. The blanks before its semicolon are
  // dropped, unlike the trailing blank of a `text` line in a file, which is typed.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].key, 0x5000);
  EXPECT_EQ(events[1].key, 0x5000);
  EXPECT_EQ(events[2].ms, 100u);
  EXPECT_EQ(events[3].key, 0x1E61);
  EXPECT_EQ(events[4].key, 0x3062);
  EXPECT_EQ(events[5].key, 0x1C0D);
  // The number is the statement's place, not the event's: Enter is the sixth event but the fifth
  // statement.
  EXPECT_EQ(events[5].line, 5) << "inline events count as lines";
}

TEST(ScriptErrors, NameTheFileTheLineAndTheProblem) {
  struct {
    const char* script;
    int line;
    // Matched as a part of the message, so a case can leave out wording it does not depend on.
    // `move 1 x` expects the range message although `x` is no number at all.
    const char* says;
  } cases[] = {
      {"key Enter\nkey Entr\n", 2, "unknown key name \"Entr\""},
      {"key\n", 1, "`key` takes one key name"},
      {"key a b\n", 1, "`key` takes one key name"},
      {"\n\npress Enter\n", 3, "unknown event \"press\""},
      {"key Alt-1\n", 1, "unknown key name"},
      {"key F13\n", 1, "unknown key name"},
      {"key Alt-Up\n", 1, "unknown key name"},  // the keyboard BIOS gives no keystroke for it
      {"key \xE2\x98\xBA\n", 1, "unknown key name"},  // a picture is not a key
      {"text\n", 1, "`text` takes the characters"},
      {"text \xE2\x82\xAC\n", 1, "no code page 437 character"},  // €
      {"text \xFF\xFE\n", 1, "not valid UTF-8"},
      {"click middle 1 1\n", 1, "unknown button \"middle\""},
      {"click left 0 1\n", 1, "column must be 1 to 80"},
      {"click left 81 1\n", 1, "column must be 1 to 80"},
      {"click left 1 51\n", 1, "row must be 1 to 50"},
      {"click left 1\n", 1, "`click` takes"},
      {"hold both 1 1 3\n", 1, "unknown button \"both\""},
      {"hold left 1 1 0\n", 1, "number of polls must be 1 or more"},
      {"hold left 1 1\n", 1, "`hold` takes"},
      {"move 1 x\n", 1, "row must be 1 to 50"},
      {"wait\n", 1, "`wait` takes a number"},
      {"wait -5\n", 1, "`wait` takes a number"},
      {"wait 1.5\n", 1, "`wait` takes a number"},
      {"wait 99999999999999999999\n", 1, "`wait` takes a number"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.script);
      // Reached when `parse` returns without throwing; the failure is recorded and the loop goes
      // on with the next script.
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so the result 0 means
      // that the message begins with the file and line.
      EXPECT_EQ(what.rfind("test.txt:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

// A script may hold any bytes; what a message quotes of it reaches a
// terminal, so nothing in it may act there.
TEST(ScriptErrors, BytesOfABadScriptAreShownEscaped) {
  const struct {
    std::string script;
    const char* shown;
  } cases[] = {
      {"key \x1b[2J\n", "unknown key name \"\\x1B[2J\""},
      {"\xff\xfe\x07 1\n", "unknown event \"\\xFF\\xFE\\x07\""},
      {"click \xc2\x9b" "31m 1 1\n", "unknown button \"\\xC2\\x9B31m\""},  // CSI, the C1 control
      {"move \x1b]0;title\x07 1\n", "not \"\\x1B]0;title\\x07\""},
      {"hold left 1 1 \x08\x08\n", "not \"\\x08\\x08\""},
      {"text \xc2\x85\n", "\"\\xC2\\x85\" has no code page 437 character"},  // NEL
      {"key \\x1B\n", "unknown key name \"\\\\x1B\""},  // a backslash shown is doubled
      {"key " + std::string(5000, '\x01') + "\n", "\\x01\\x01..."},
  };
  for (const auto& c : cases) {
    try {
      parse(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.shown), std::string::npos) << what;
      // At four characters a byte, the 5000 bytes of the last case would take 20,000 characters,
      // so the quote has to be cut short; that case expects `...` at the cut.
      EXPECT_LT(what.size(), 200u) << "one short line";
      // Works for signed and unsigned `char`: a byte from 80h up is either negative and fails the
      // first comparison or too large and fails the second. A line feed fails too, which keeps the
      // message to one line.
      for (const char ch : what) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "raw byte " << int(uint8_t(ch)) << ": " << what;
    }
  }
}

TEST(ScriptErrors, InlineErrorsNameTheOption) {
  try {
    parse_inline_script("key Esc; key Nope");
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    // The option's name stands where a file name would, and 2 is the place of `key Nope` among the
    // statements.
    EXPECT_EQ(std::string(e.what()).rfind("--keys:2: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace pigmento::headless
