// The PC's keyboard, US layout, as the keyboard BIOS hands its keystrokes
// over: scan code x 256 + character. Every host translates its own input
// (a terminal's key names, a script's words, a browser's key events) onto
// these keys and rules, and decides no code itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pigmento::front {

// One keystroke for the PC: scan code x 256 + character, or Ctrl-Break,
// which is not a keystroke but a signal to the keyboard BIOS.
struct PcKey {
  uint16_t code = 0;
  bool ctrl_break = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
inline constexpr PcKey kCtrlBreak{0, true};

// The keys with a name (the typing keys are their characters, below).
enum class Key : uint8_t {
  Enter, Esc, Tab, Backspace, Space,
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// A named key by the name on its keycap, as the keyboard BIOS's words call
// it: "Enter", "Esc", "Tab", "Backspace", "Space", "Up", "Down", "Left",
// "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1".."F12"; case
// does not matter. Nothing for another name.
std::optional<Key> key_named(std::string_view name);

// Modifiers held with a key, as a set of bits.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// The keystroke a named key gives with `modifiers` held; nothing where the
// keyboard BIOS gives the program no keystroke it reads (Alt-Up, Shift-F1).
// Ctrl-Enter is character 0Ah, Ctrl-Backspace 7Fh, Shift-Tab 0F00h; Ctrl
// with the arrows, Home, End, PgUp and PgDn their own scan codes; F11 and
// F12 the enhanced keyboard's 85h and 86h.
std::optional<PcKey> named_key(Key key, unsigned modifiers = kNoModifier);

// A letter key a-z (either case) with exactly Ctrl (character 1-26) or Alt
// (character 0) held: the letter's scan code. Nothing for other modifiers.
std::optional<PcKey> modified_letter(char letter, unsigned modifiers);

// The US keyboard scan code of a letter a-z (either case).
uint8_t letter_scan_code(char letter);

// The keystroke that types code page 437 byte `b`: printable ASCII by its
// key, plain or shifted; the control bytes a key gives by that key (00h
// Ctrl-@, 08h
// Backspace, 09h Tab, 0Dh Enter, 1Bh Esc, 0Ah Ctrl-Enter, 7Fh
// Ctrl-Backspace, the rest of 01h-1Ah Ctrl with a letter); every other byte
// with scan code 0, as typed on the numeric pad with Alt held.
PcKey typed_byte(uint8_t b);

// The keystroke that types Unicode character `c`: ASCII as typed_byte; a
// character of code page 437 beyond ASCII (the pictures of the control
// bytes too) with scan code 0, as typed with Alt on the numeric pad;
// nothing for a character code page 437 does not have.
std::optional<PcKey> typed_character(char32_t c);

}  // namespace pigmento::front
