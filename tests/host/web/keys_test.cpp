// The page's key events onto the PC's keyboard: what a browser reports for
// a keystroke (KeyboardEvent.key, .code and the modifiers held) and the
// keystroke the program reads, or none where the page keeps the key's own
// meaning.
#include <gtest/gtest.h>

#include "host/web/keys.h"

namespace pigmento::web {
namespace {

using front::kAlt;
using front::kCtrl;
using front::kNoModifier;
using front::kShift;

// Runs a table of browser events through pc_key_of_event and holds each result to one of three
// outcomes: no keystroke, Ctrl-Break, or a keystroke whose code must match exactly. Rows that
// differ in one input show what decides the result: Digit7 gives 0837h alone but nothing with
// Ctrl, and KeyP with Alt gives 1900h whichever character the key reports.
TEST(PageKeys, BrowserKeyEventsAreTheUsKeyboardsKeystrokes) {
  // Negative, so neither marker can equal a real code, which lies between 0 and FFFFh.
  constexpr int kNone = -1, kBreak = -2;
  struct Case {
    // UTF-8: the bytes C3 A9 are one character, expected as the single byte 82h with scan code 0.
    const char* key;
    const char* code;
    unsigned modifiers;
    // For example 1E61h is scan code 1Eh with character 61h, 'a'; a low byte of 0, as in 7700h,
    // means no character.
    int pc;  // scan code x 256 + character, kNone or kBreak
    const char* why;
  } const kCases[] = {
      {"a", "KeyA", kNoModifier, 0x1E61, "a letter"},
      {"A", "KeyA", kShift, 0x1E41, "Shift is in the character the browser reports"},
      {"7", "Digit7", kNoModifier, 0x0837, "a digit"},
      {"%", "Digit5", kShift, 0x0625, "a shifted digit"},
      {" ", "Space", kNoModifier, 0x3920, "the space bar"},
      {"Enter", "Enter", kNoModifier, 0x1C0D, "Enter"},
      {"Enter", "NumpadEnter", kCtrl, 0x1C0A, "Ctrl-Enter"},
      {"Home", "Home", kCtrl, 0x7700, "Ctrl-Home"},
      {"Tab", "Tab", kShift, 0x0F00, "Shift-Tab"},
      {"Escape", "Escape", kNoModifier, 0x011B, "Esc"},
      {"Backspace", "Backspace", kNoModifier, 0x0E08, "Backspace"},
      {"Delete", "Delete", kNoModifier, 0x5300, "Del"},
      {"PageUp", "PageUp", kNoModifier, 0x4900, "PgUp"},
      {"F5", "F5", kNoModifier, 0x3F00, "an F-key, not the browser's reload"},
      {"e", "KeyE", kCtrl, 0x1205, "Ctrl with a letter"},
      {"p", "KeyP", kAlt, 0x1900, "Alt with a letter"},
      {"\xCF\x80", "KeyP", kAlt, 0x1900, "by the key's place, whatever the layout makes of Alt-P"},
      {"@", "KeyQ", kCtrl | kAlt, 0x0340, "AltGr, reported as Ctrl and Alt: the character, as the US keyboard types it"},
      {"\xC3\xA9", "Digit2", kNoModifier, 0x0082, "a character of code page 437 beyond ASCII"},
      {"Pause", "Pause", kCtrl, kBreak, "Ctrl-Pause is Ctrl-Break"},
      {"Cancel", "Pause", kCtrl, kBreak, "as Chromium reports Ctrl-Pause"},
      {"\xE2\x82\xAC", "KeyE", kNoModifier, kNone, "a character code page 437 lacks"},
      {"Shift", "ShiftLeft", kShift, kNone, "a modifier alone"},
      {"Alt", "AltLeft", kAlt, kNone, "Alt alone"},
      {"Dead", "Quote", kNoModifier, kNone, "a dead key"},
      {"ArrowUp", "ArrowUp", kAlt, kNone, "no keystroke on the PC"},
      {"7", "Digit7", kCtrl, kNone, "Ctrl with a digit"},
      {"Unidentified", "", kNoModifier, kNone, "a key the browser cannot name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::optional<front::PcKey> pc = pc_key_of_event(c.key, c.code, c.modifiers);
    if (c.pc == kNone) {
      EXPECT_FALSE(pc.has_value());
    } else if (c.pc == kBreak) {
      // An empty optional compares unequal to a value, so a missing keystroke fails here without a
      // separate check.
      EXPECT_EQ(pc, front::kCtrlBreak);
    } else {
      // Ends the test at once when empty, since the lines below dereference the optional.
      ASSERT_TRUE(pc.has_value());
      EXPECT_EQ(pc->code, c.pc);
      EXPECT_FALSE(pc->ctrl_break);
    }
  }
}

}  // namespace
}  // namespace pigmento::web
