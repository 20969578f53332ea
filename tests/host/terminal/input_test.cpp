// The key decoder: each key of the PC keyboard that the program knows, as a
// terminal (libvterm) encodes it, must reach the PC as the (character, scan
// code) pair of a US keyboard; SGR mouse reports become button states.
#include <gtest/gtest.h>

#include <vterm.h>

#include <string>
#include <vector>

// Where the headless host is built too, the script's names and text are
// checked beside the decoder (a terminal-only build leaves them out).
#if PIGMENTO_TEST_WITH_HEADLESS
#include "host/headless/script.h"
#endif
#include "host/terminal/input.h"
#include "host/terminal/keys.h"

namespace pigmento::terminal {
namespace {

// What a terminal sends for one key: libvterm's own keyboard encoder.
std::string terminal_bytes(VTermKey key, uint32_t ch, VTermModifier mod) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  vterm_state_reset(vterm_obtain_state(vt), 1);
  if (key != VTERM_KEY_NONE)
    vterm_keyboard_key(vt, key, mod);
  else
    vterm_keyboard_unichar(vt, ch, mod);
  char buf[64];
  size_t n = vterm_output_read(vt, buf, sizeof buf);
  vterm_free(vt);
  return std::string(buf, n);
}

std::vector<InputEvent> decode(InputDecoder& d, const std::string& bytes) {
  auto events = d.push(bytes.data(), bytes.size(), 1000);
  auto later = d.flush(1000 + kEscapeDelayMs);
  events.insert(events.end(), later.begin(), later.end());
  return events;
}

struct KeyCase {
  const char* name;  // as the headless host's input scripts name it
  VTermKey key;
  uint32_t ch;
  VTermModifier mod;
  uint16_t pc;  // scan code x 256 + character
};

constexpr VTermModifier kNone = VTERM_MOD_NONE, kCtrl = VTERM_MOD_CTRL, kAlt = VTERM_MOD_ALT,
                        kShift = VTERM_MOD_SHIFT;

const KeyCase kKeyCases[] = {
    {"Enter", VTERM_KEY_ENTER, 0, kNone, 0x1C0D},
    {"Esc", VTERM_KEY_ESCAPE, 0, kNone, 0x011B},
    {"Tab", VTERM_KEY_TAB, 0, kNone, 0x0F09},
    {"Shift-Tab", VTERM_KEY_TAB, 0, kShift, 0x0F00},
    {"Backspace", VTERM_KEY_BACKSPACE, 0, kNone, 0x0E08},
    {"Ctrl-Backspace", VTERM_KEY_BACKSPACE, 0, kCtrl, 0x0E7F},
    {"Space", VTERM_KEY_NONE, ' ', kNone, 0x3920},
    {"Up", VTERM_KEY_UP, 0, kNone, 0x4800},
    {"Down", VTERM_KEY_DOWN, 0, kNone, 0x5000},
    {"Left", VTERM_KEY_LEFT, 0, kNone, 0x4B00},
    {"Right", VTERM_KEY_RIGHT, 0, kNone, 0x4D00},
    {"Home", VTERM_KEY_HOME, 0, kNone, 0x4700},
    {"End", VTERM_KEY_END, 0, kNone, 0x4F00},
    {"PgUp", VTERM_KEY_PAGEUP, 0, kNone, 0x4900},
    {"PgDn", VTERM_KEY_PAGEDOWN, 0, kNone, 0x5100},
    {"Ins", VTERM_KEY_INS, 0, kNone, 0x5200},
    {"Del", VTERM_KEY_DEL, 0, kNone, 0x5300},
    {"Ctrl-Left", VTERM_KEY_LEFT, 0, kCtrl, 0x7300},
    {"Ctrl-Right", VTERM_KEY_RIGHT, 0, kCtrl, 0x7400},
    {"Ctrl-Home", VTERM_KEY_HOME, 0, kCtrl, 0x7700},
    {"Ctrl-End", VTERM_KEY_END, 0, kCtrl, 0x7500},
    {"F1", VTermKey(VTERM_KEY_FUNCTION(1)), 0, kNone, 0x3B00},
    {"F2", VTermKey(VTERM_KEY_FUNCTION(2)), 0, kNone, 0x3C00},
    {"F3", VTermKey(VTERM_KEY_FUNCTION(3)), 0, kNone, 0x3D00},
    {"F4", VTermKey(VTERM_KEY_FUNCTION(4)), 0, kNone, 0x3E00},
    {"F5", VTermKey(VTERM_KEY_FUNCTION(5)), 0, kNone, 0x3F00},
    {"F6", VTermKey(VTERM_KEY_FUNCTION(6)), 0, kNone, 0x4000},
    {"F7", VTermKey(VTERM_KEY_FUNCTION(7)), 0, kNone, 0x4100},
    {"F8", VTermKey(VTERM_KEY_FUNCTION(8)), 0, kNone, 0x4200},
    {"F9", VTermKey(VTERM_KEY_FUNCTION(9)), 0, kNone, 0x4300},
    {"F10", VTermKey(VTERM_KEY_FUNCTION(10)), 0, kNone, 0x4400},
    {"F11", VTermKey(VTERM_KEY_FUNCTION(11)), 0, kNone, 0x8500},
    {"F12", VTermKey(VTERM_KEY_FUNCTION(12)), 0, kNone, 0x8600},
    {"Ctrl-PgUp", VTERM_KEY_PAGEUP, 0, kCtrl, 0x8400},
    {"Ctrl-PgDn", VTERM_KEY_PAGEDOWN, 0, kCtrl, 0x7600},
    {"Ctrl-Enter", VTERM_KEY_ENTER, 0, kCtrl, 0x1C0A},
    {"a", VTERM_KEY_NONE, 'a', kNone, 0x1E61},
    {"Q", VTERM_KEY_NONE, 'Q', kNone, 0x1051},
    {"7", VTERM_KEY_NONE, '7', kNone, 0x0837},
    {"$", VTERM_KEY_NONE, '$', kNone, 0x0524},
    {",", VTERM_KEY_NONE, ',', kNone, 0x332C},
    {"!", VTERM_KEY_NONE, '!', kNone, 0x0221},
    {"\"", VTERM_KEY_NONE, '"', kNone, 0x2822},
};

// Every key as a terminal sends it gives the keystroke the headless host's
// script gives for the same key's name: both translate onto one keyboard.
TEST(KeyDecoder, EveryNamedKeyGivesItsPcKeystrokeAsTheScriptDoes) {
  InputDecoder decoder("xterm-256color");
  for (const KeyCase& c : kKeyCases) {
#if PIGMENTO_TEST_WITH_HEADLESS
    EXPECT_EQ(headless::key_by_name(c.name), c.pc) << c.name << " in a script";
#endif
    std::string bytes = terminal_bytes(c.key, c.ch, c.mod);
    auto events = decode(decoder, bytes);
    ASSERT_EQ(events.size(), 1u) << c.name << " sent as " << ::testing::PrintToString(bytes);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::kKey) << c.name;
    EXPECT_EQ(events[0].key.code, c.pc) << c.name << ": got " << std::hex << events[0].key.code;
  }
}

TEST(KeyDecoder, AltAndCtrlLettersGiveTheLettersScanCodes) {
  InputDecoder decoder("xterm-256color");
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    uint16_t scan = uint16_t(front::letter_scan_code(letter) << 8);
    auto alt = decode(decoder, terminal_bytes(VTERM_KEY_NONE, uint32_t(letter), kAlt));
    ASSERT_EQ(alt.size(), 1u) << "Alt-" << letter;
    EXPECT_EQ(alt[0].key.code, scan) << "Alt-" << letter << " is character 0 with the letter's scan code";
    // Ctrl-H, Ctrl-I and Ctrl-M are Backspace, Tab and Enter to a terminal;
    // the PC tells them apart, the terminal cannot.
    if (letter == 'i' || letter == 'm') continue;
    auto ctrl = decode(decoder, terminal_bytes(VTERM_KEY_NONE, uint32_t(letter), kCtrl));
    ASSERT_EQ(ctrl.size(), 1u) << "Ctrl-" << letter;
    EXPECT_EQ(ctrl[0].key.code, scan | uint16_t(letter - 'a' + 1)) << "Ctrl-" << letter;
  }
  EXPECT_EQ(front::letter_scan_code('a'), 0x1E);
  EXPECT_EQ(front::letter_scan_code('Z'), 0x2C);
}

TEST(KeyDecoder, CtrlBackslashIsCtrlBreak) {
  InputDecoder decoder("xterm-256color");
  auto events = decode(decoder, "\x1c");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].key.ctrl_break);
}

TEST(KeyDecoder, TypedCharactersOutsideAsciiComeInCodePage437) {
  InputDecoder decoder("xterm-256color");
  decoder.set_alt_sends_escape(true);  // e acute is then the letter, not Alt-I
  auto events = decode(decoder, "\xc3\xa9\xc2\xa3");  // é £
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key.code, 0x0082);
  EXPECT_EQ(events[1].key.code, 0x009C);
  EXPECT_TRUE(decode(decoder, "\xe2\x82\xac").empty()) << "the euro sign is not in code page 437";
  // The pictures of the control bytes type those bytes, as the script's
  // `text` does: with Alt on the keypad, scan code 0.
  events = decode(decoder, "\xe2\x98\xba\xe2\x8c\x82");  // ☺ ⌂
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key.code, 0x0001);
  EXPECT_EQ(events[1].key.code, 0x007F);
#if PIGMENTO_TEST_WITH_HEADLESS
  const auto typed = headless::parse_inline_script("text \xe2\x98\xba\xe2\x8c\x82");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].key, 0x0001);
  EXPECT_EQ(typed[1].key, 0x007F);
#endif
}

TEST(KeyDecoder, ALoneEscWaitsForTheRestOfASequence) {
  InputDecoder decoder("xterm-256color");
  EXPECT_TRUE(decoder.push("\x1b", 1, 100).empty());
  EXPECT_EQ(decoder.pending_ms(100), int(kEscapeDelayMs));
  EXPECT_TRUE(decoder.flush(100 + kEscapeDelayMs - 1).empty()) << "too early to call it the Esc key";
  // The rest of the sequence comes in a second read.
  auto up = decoder.push("[A", 2, 120);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].key.code, 0x4800);
  EXPECT_EQ(decoder.pending_ms(120), -1);
  // Nothing follows: Esc.
  decoder.push("\x1b", 1, 200);
  auto esc = decoder.flush(200 + kEscapeDelayMs);
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].key.code, 0x011B);
  // Two quick presses of Esc.
  decoder.push("\x1b\x1b", 2, 300);
  EXPECT_EQ(decoder.flush(300 + kEscapeDelayMs).size(), 2u);
}

TEST(KeyDecoder, SgrMouseReportsGiveButtonsAndCells) {
  // Recent xterm terminfo entries carry kmous=\E[<; decoded as a key prefix
  // it would turn every click into stray characters.
  InputDecoder decoder("xterm-256color");
  auto press = decode(decoder, "\x1b[<0;10;5M");
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(press[0].column, 9);
  EXPECT_EQ(press[0].line, 4);
  EXPECT_EQ(press[0].buttons, 1);
  auto both = decode(decoder, "\x1b[<2;10;5M");
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].buttons, 3) << "right held beside left";
  auto release = decode(decoder, "\x1b[<0;10;5m\x1b[<2;11;6m");
  ASSERT_EQ(release.size(), 2u);
  EXPECT_EQ(release[0].buttons, 2);
  EXPECT_EQ(release[1].buttons, 0);
  EXPECT_EQ(release[1].column, 10);
  const auto up = decode(decoder, "\x1b[<64;10;5M"), down = decode(decoder, "\x1b[<65;12;7M");
  ASSERT_EQ(up.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(up[0], (InputEvent{InputEvent::Kind::kWheel, {}, 4, 9, 0, -1})) << "the wheel: no button of the PC's mouse";
  EXPECT_EQ(down[0], (InputEvent{InputEvent::Kind::kWheel, {}, 6, 11, 0, 1}));
  EXPECT_TRUE(decode(decoder, "\x1b[<66;10;5M").empty()) << "the horizontal wheel: nothing";
  EXPECT_TRUE(decode(decoder, "\x1b[<1;10;5M\x1b[<1;10;5m").size() == 2u) << "middle: reported, no button";
}

TEST(KeyDecoder, KeysAndClicksInOneReadKeepTheirOrder) {
  InputDecoder decoder("xterm-256color");
  auto events = decode(decoder, "x\x1b[<0;1;1M\x1b[<0;1;1my\r");
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].key.code, 0x2D78);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(events[2].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(events[3].key.code, 0x1579);
  EXPECT_EQ(events[4].key.code, 0x1C0D);
}

TEST(KeyDecoder, LinuxConsoleKeys) {
  InputDecoder decoder("linux");
  struct {
    const char* bytes;
    uint16_t pc;
  } cases[] = {{"\x1b[[A", 0x3B00}, {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[A", 0x4800}, {"\x7f", 0x0E08}};
  for (auto& c : cases) {
    auto events = decode(decoder, c.bytes);
    ASSERT_EQ(events.size(), 1u) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(events[0].key.code, c.pc) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, SequencesCutAcrossReadsAndStrayBytes) {
  InputDecoder decoder("xterm-256color");
  decoder.set_alt_sends_escape(true);
  auto push = [&](const std::string& bytes, uint64_t ms) { return decoder.push(bytes.data(), bytes.size(), ms); };
  // A key's sequence, a click and a character, each cut in two.
  EXPECT_TRUE(push("\x1b[1;5", 10).empty());
  auto ctrl_left = push("D", 11);
  ASSERT_EQ(ctrl_left.size(), 1u);
  EXPECT_EQ(ctrl_left[0].key.code, 0x7300);
  EXPECT_TRUE(push("\x1b[<0;3", 20).empty());
  auto click = push(";4M", 21);
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(click[0].column, 2);
  EXPECT_TRUE(push("\xc3", 30).empty());
  auto e_acute = push("\xa9", 31);
  ASSERT_EQ(e_acute.size(), 1u);
  EXPECT_EQ(e_acute[0].key.code, 0x0082);
  // Half a sequence that never ends is no key.
  push("\x1b[1;", 40);
  EXPECT_TRUE(decoder.flush(40 + kEscapeDelayMs).empty());
  // Bytes no terminal sends for a key: CSI with intermediate bytes (which
  // libtermkey 0.22 reads out of bounds on), C1 controls, stray UTF-8
  // (which reads as Alt by the eighth bit).
  const std::string broken_off("\x1b[1;\0,D", 7);  // a sequence broken by a NUL, then ",D"
  for (const std::string& junk : {std::string("\x1b[,D"), std::string("\x1b[1 q"), std::string("\x1b[?,A"),
                                  std::string("\x9b,D"), std::string("\x8f"), std::string("\xa9"),
                                  std::string("\xff"), broken_off, std::string("\x1b\xcb,D"),
                                  // Forms libtermkey takes raw bytes after, with a character there
                                  // that hides a C1 CSI (9Bh) before ",D".
                                  std::string("\x1b[M-\xee\x81\x9b,D"), std::string("\x1bO\xee\x81\x9b,D"),
                                  std::string("\x1b[[\xee\x81\x9b,D"), std::string("\x1b[M0 \x1b[,D"),
                                  // A number beyond an int, which libtermkey takes for negative.
                                  std::string("\x1b[2222222222222222u"), std::string("\x1b[4294967295~"),
                                  // 17 numbers; CSI 27 ~ without its key; UTF-8 libtermkey would cut
                                  // otherwise (overlong, surrogate).
                                  std::string("\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1D"), std::string("\x1b[27;5~"),
                                  std::string("\x1b[27;5;~"), std::string("\x1b[;u"), std::string("\x1b[u"),
                                  std::string("\x1b[;5u"),
                                  // A sub-parameter alone for the code point, read as -1.
                                  std::string("\x1b[:;u"), std::string("\x1b[:;5u"), std::string("\x1b[27;5;:;~"),
                                  // CSI 27 ~ with leading zeros or a sub-parameter, which libtermkey
                                  // reads as 27.
                                  std::string("\x1b[027;;;~"), std::string("\x1b[0027;5~"), std::string("\x1b[27:;;;~"),
                                  std::string("\x1b[27:1;5~"), std::string(",\x1b[2:7;;;~"),
                                  // A '[' after numbers, which libtermkey reads the next sequence into.
                                  std::string("_\x1b[27;;;[\x1b[~"),
                                  // Private markers libtermkey has no table for (it reads past them).
                                  std::string("\x1b[?<22222;2222222P"), std::string("\x1b[>1D"), std::string("\x1b[1?2D"),
                                  std::string("\xe0\x9b\x80,D"), std::string("\xed\xa0\x80,D")}) {
    auto events = decode(decoder, junk);
    for (const InputEvent& e : events) EXPECT_NE(e.key.code, 0x4B00) << ::testing::PrintToString(junk);
  }
  auto after = decode(decoder, "z");
  ASSERT_EQ(after.size(), 1u) << "the decoder goes on";
  EXPECT_EQ(after[0].key.code, 0x2C7A);
}

// Alt sent by setting the eighth bit of the character (xterm with
// metaSendsEscape off): a raw byte where the locale is not UTF-8, its UTF-8
// form where it is. The bytes are what xterm 379 sends.
TEST(KeyDecoder, AltByTheEighthBit) {
  constexpr uint16_t kAltP = 0x1900, kAltB = 0x3000, kAltS = 0x1F00, kAltBackspace = 0x0E7F;
  struct {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"Alt-P in UTF-8 (eth)", "\xc3\xb0", {kAltP}},
      {"Alt-Shift-P in UTF-8 (capital eth)", "\xc3\x90", {kAltP}},
      {"Alt-B in UTF-8 (a circumflex)", "\xc3\xa2", {kAltB}},
      {"Alt-P, raw F0h: a 4-byte lead that never goes on", "\xf0", {kAltP}},
      {"Alt-P then a key", "\xf0x", {kAltP, 0x2D78}},
      {"Alt-S, raw F3h, twice", "\xf3\xf3", {kAltS, kAltS}},
      {"Alt-B, raw E2h, then Enter", "\xe2\r", {kAltB, 0x1C0D}},
      {"Alt-Backspace, raw FFh", "\xff", {kAltBackspace}},
      {"Alt-P after Esc: the Esc joins nothing", "\x1b\xf0", {kAltP}},
      {"Alt-Shift-P with an Esc prefix (a DCS to libtermkey)", "\x1bPq", {kAltP, 0x1071}},
      {"Alt-1 (raw B1h): no keystroke the program reads", "\xb1", {}},
      {"pound sign: a symbol stays typed", "\xc2\xa3", {0x009C}},
      {"degree sign (Alt-0 in UTF-8)", "\xc2\xb0", {0x00F8}},
  };
  for (const auto& c : cases) {
    InputDecoder decoder("xterm-256color");
    auto events = decode(decoder, c.bytes);
    std::vector<uint16_t> keys;
    for (const InputEvent& e : events) keys.push_back(e.key.code);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
  // Once the terminal is known to send Alt with an Esc prefix, a Latin-1
  // letter is the letter typed.
  InputDecoder decoder("xterm-256color");
  EXPECT_EQ(decode(decoder, "\xc3\xa9")[0].key.code, 0x1700) << "e acute is Alt-I while Alt's form is unknown";
  decoder.set_alt_sends_escape(true);
  EXPECT_EQ(decode(decoder, "\xc3\xa9")[0].key.code, 0x0082) << "e acute in code page 437";
  EXPECT_TRUE(decode(decoder, "\xc3\xb0").empty()) << "eth: not in code page 437";
  EXPECT_EQ(decode(decoder, "\x1bp")[0].key.code, kAltP);
}

TEST(KeyDecoder, ModeReportsAreDecodedAndOthersDropped) {
  InputDecoder decoder("xterm-256color");
  auto events = decode(decoder, "a\x1b[?1036;2$y\x1b[?1036;1$yb");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].key.code, 0x1E61);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::kModeReport);
  EXPECT_EQ(events[1].mode, 1036);
  EXPECT_EQ(events[1].mode_state, ModeState::kReset);
  EXPECT_EQ(events[2].mode_state, ModeState::kSet);
  EXPECT_EQ(events[3].key.code, 0x3062);
  // Cut across reads.
  EXPECT_TRUE(decoder.push("\x1b[?10", 5, 2000).empty());
  auto later = decoder.push("36;0$y", 6, 2001);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].mode_state, ModeState::kNotRecognized);
  // Other answers (OSC, ended by BEL or ST) are no keys.
  EXPECT_TRUE(decode(decoder, "\x1b]4;1;rgb:ffff/0000/0000\x07\x1b]11;rgb:0000/0000/eeee\x1b\\").empty());
  for (const char* bad : {"\x1b[?1036;5$y", "\x1b[1036;2$y", "\x1b[?;2$y", "\x1b[?1036$y", "\x1b[?1036;22$y"})
    EXPECT_TRUE(decode(decoder, bad).empty()) << ::testing::PrintToString(std::string(bad));
}

TEST(KeyDecoder, X10MouseReportsAndSs3Keys) {
  // Terminals without SGR reports send CSI M and three bytes, 32 + each
  // value; SS3 keys are ESC O and a letter. Both may come cut in two.
  InputDecoder decoder("xterm-256color");
  EXPECT_TRUE(decoder.push("\x1b[M ", 4, 10).empty());
  auto press = decoder.push("#$", 2, 11);
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(press[0].buttons, 1);
  EXPECT_EQ(press[0].column, 2);
  EXPECT_EQ(press[0].line, 3);
  EXPECT_TRUE(decoder.push("\x1bO", 2, 20).empty());
  auto up = decoder.push("A", 1, 21);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].key.code, 0x4800);
}

TEST(KeyDecoder, MouseReportsThePcMouseCannotHaveAreDropped) {
  InputDecoder decoder("xterm-256color");
  // The horizontal wheel (66, 67) has no type in libtickit; cell 0 does not
  // exist (terminals count from 1).
  for (const char* report : {"\x1b[<66;10;5M", "\x1b[<67;10;5M", "\x1b[<0;0;0M", "\x1b[<0;5;0M", "\x1b[<0;0;5m"})
    EXPECT_TRUE(decode(decoder, report).empty()) << ::testing::PrintToString(std::string(report));
  auto press = decode(decoder, "\x1b[<0;1;1M");
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].buttons, 1) << "the decoder goes on";
  EXPECT_EQ(press[0].column, 0);
}

TEST(KeyDecoder, BareAndUnknownTerminalTypesStillDecode) {
  // libtickit aborts on a terminal type without cursor addressing unless
  // the missing output strings are filled in.
  for (const char* term : {"dumb", "no-such-terminal", "", "vt100"}) {
    InputDecoder decoder(term);
    auto events = decode(decoder, "a\x1b[A\r");
    ASSERT_EQ(events.size(), 3u) << term;
    EXPECT_EQ(events[0].key.code, 0x1E61) << term;
    EXPECT_EQ(events[1].key.code, 0x4800) << term;
    EXPECT_EQ(events[2].key.code, 0x1C0D) << term;
  }
}

}  // namespace
}  // namespace pigmento::terminal
