// The PC keyboard every host translates onto: the keyboard BIOS's word for
// each named key and modifier it has one for, none for those it has not,
// and the keystroke that types each byte and character.
#include <gtest/gtest.h>

#include "front/pc/keyboard.h"

namespace pigmento::front {
namespace {

// Compares expected 16-bit keyboard words with those found by named key, by letter with a
// modifier, and by the byte or character to type. The high byte is the scan code and the low byte
// the character, so 1E61h is the A key giving a. A combination without a word yields an empty
// optional, written as -1 in the first table.
TEST(Keyboard, NamedKeysTakeOnlyTheModifiersTheBiosHasAWordFor) {
  struct Case {
    Key key;
    unsigned modifiers;
    int code;  // -1: no keystroke
  } const kCases[] = {
      {Key::Enter, kNoModifier, 0x1C0D}, {Key::Enter, kCtrl, 0x1C0A},     {Key::Enter, kShift, -1},
      {Key::Tab, kShift, 0x0F00},        {Key::Tab, kCtrl, -1},            {Key::Backspace, kCtrl, 0x0E7F},
      {Key::Esc, kAlt, -1},              {Key::PgUp, kCtrl, 0x8400},       {Key::PgDn, kCtrl, 0x7600},
      {Key::Home, kCtrl, 0x7700},        {Key::Up, kCtrl, -1},             {Key::Up, kAlt, -1},
      {Key::F11, kNoModifier, 0x8500},   {Key::F12, kNoModifier, 0x8600},  {Key::F1, kShift, -1},
      {Key::Del, kNoModifier, 0x5300},   {Key::Left, kCtrl | kShift, -1},
  };
  for (const Case& c : kCases) {
    const auto key = named_key(c.key, c.modifiers);
    if (c.code < 0) {
      EXPECT_FALSE(key.has_value()) << int(c.key) << " with " << c.modifiers;
    } else {
      // ASSERT rather than EXPECT, because the lines below dereference the optional.
      ASSERT_TRUE(key.has_value()) << int(c.key) << " with " << c.modifiers;
      EXPECT_EQ(key->code, c.code) << std::hex << key->code;
      EXPECT_FALSE(key->ctrl_break);
    }
  }
}

TEST(Keyboard, LettersWithCtrlOrAltButNotBoth) {
  // Alt leaves the character byte 0 and Ctrl gives the letter's place in the alphabet: P is the
  // 16th, so 10h. The scan code 19h is the same for both, and so for either case of the letter.
  EXPECT_EQ(modified_letter('p', kAlt)->code, 0x1900);
  EXPECT_EQ(modified_letter('P', kCtrl)->code, 0x1910);
  EXPECT_EQ(modified_letter('a', kCtrl)->code, 0x1E01);
  EXPECT_FALSE(modified_letter('a', kCtrl | kAlt).has_value());
  EXPECT_FALSE(modified_letter('a', kNoModifier).has_value()) << "a plain letter is typed, not named";
  EXPECT_FALSE(modified_letter('1', kAlt).has_value());
}

TEST(Keyboard, EachByteIsTypedByTheKeyThatGivesIt) {
  struct Case {
    uint8_t byte;
    uint16_t code;
    const char* why;
  } const kCases[] = {
      {'a', 0x1E61, "a letter"},          {'A', 0x1E41, "shifted"},           {'!', 0x0221, "shifted 1"},
      {' ', 0x3920, "the space bar"},     {'\r', 0x1C0D, "Enter"},           {'\n', 0x1C0A, "Ctrl-Enter"},
      {'\t', 0x0F09, "Tab"},              {0x08, 0x0E08, "Backspace"},        {0x1B, 0x011B, "Esc"},
      {0x7F, 0x0E7F, "Ctrl-Backspace"},   {0x01, 0x1E01, "Ctrl-A"},          {0x1A, 0x2C1A, "Ctrl-Z"},
      {0x00, 0x0300, "Ctrl-@ on the 2 key"}, {0x1C, 0x001C, "no key: the keypad"}, {0x82, 0x0082, "e acute"},
      {0xFF, 0x00FF, "the no-break space"},
  };
  // Bytes that no key gives have scan code 0, as from the keypad: 82h becomes 0082h.
  for (const Case& c : kCases) EXPECT_EQ(typed_byte(c.byte).code, c.code) << c.why;
}

TEST(Keyboard, CharactersAreTypedInCodePage437) {
  EXPECT_EQ(typed_character(U'q')->code, 0x1071);
  EXPECT_EQ(typed_character(U'\n')->code, 0x1C0A);
  EXPECT_EQ(typed_character(U'\u00E9')->code, 0x0082) << "e acute, on the keypad";
  // Typing the byte 01h gives 1E01h, but the character that pictures it must come without a scan
  // code, or a program would see Ctrl-A.
  EXPECT_EQ(typed_character(U'\u263A')->code, 0x0001) << "the smiling face types 01h, not Ctrl-A";
  EXPECT_EQ(typed_character(U'\u2302')->code, 0x007F) << "the house types 7Fh, not Ctrl-Backspace";
  EXPECT_FALSE(typed_character(U'\u20AC').has_value()) << "no euro sign in code page 437";
}

}  // namespace
}  // namespace pigmento::front
