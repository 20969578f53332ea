/*
 * Translates key names, modified letters, bytes and Unicode characters into keystroke codes by
 * searching constant tables, with no state kept between calls. A typed character below 80h goes on
 * to typed_byte, which tries the bytes of named keys first, then letters with Ctrl, plain letters
 * and the other printable keys, and ends at scan code 0. That order matters: 08h, 09h, 0Ah and 0Dh
 * also lie in the range of the Ctrl letters and would otherwise come out as Ctrl-H, Ctrl-I, Ctrl-J
 * and Ctrl-M.
 */
#include "front/pc/keyboard.h"

#include "pc/emu/cp437.h"

namespace pigmento::front {

namespace {

// Scan codes of the US PC keyboard's letter keys, a to z (set 1, as the
// keyboard BIOS reports them).
constexpr uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
};

// The other printable characters: the key that types them, plain or shifted.
struct CharKey {
  // Both characters share the scan code; the typed byte itself tells them apart in the result, so
  // '1' gives 0231h and '!' gives 0221h.
  char plain, shifted;
  uint8_t scan;
};
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},  {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},  {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B},  {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35}, {' ', ' ', 0x39},
};

// Every (named key, modifiers) the keyboard BIOS gives a keystroke for.
struct NamedKeyCode {
  Key key;
  unsigned modifiers;
  // Scan code in the high byte, character in the low one; the low byte is 0 where the key gives no
  // character, as in 4800h for Up.
  uint16_t code;
};
constexpr NamedKeyCode kNamedKeys[] = {
    {Key::Enter, kNoModifier, 0x1C0D}, {Key::Enter, kCtrl, 0x1C0A},
    {Key::Esc, kNoModifier, 0x011B},
    {Key::Tab, kNoModifier, 0x0F09},   {Key::Tab, kShift, 0x0F00},
    {Key::Backspace, kNoModifier, 0x0E08}, {Key::Backspace, kCtrl, 0x0E7F},
    {Key::Space, kNoModifier, 0x3920},
    {Key::Up, kNoModifier, 0x4800},    {Key::Down, kNoModifier, 0x5000},
    {Key::Left, kNoModifier, 0x4B00},  {Key::Right, kNoModifier, 0x4D00},
    {Key::Home, kNoModifier, 0x4700},  {Key::End, kNoModifier, 0x4F00},
    {Key::PgUp, kNoModifier, 0x4900},  {Key::PgDn, kNoModifier, 0x5100},
    {Key::Ins, kNoModifier, 0x5200},   {Key::Del, kNoModifier, 0x5300},
    {Key::Left, kCtrl, 0x7300},        {Key::Right, kCtrl, 0x7400},
    {Key::Home, kCtrl, 0x7700},        {Key::End, kCtrl, 0x7500},
    {Key::PgUp, kCtrl, 0x8400},        {Key::PgDn, kCtrl, 0x7600},
    {Key::F1, kNoModifier, 0x3B00},    {Key::F2, kNoModifier, 0x3C00},
    {Key::F3, kNoModifier, 0x3D00},    {Key::F4, kNoModifier, 0x3E00},
    {Key::F5, kNoModifier, 0x3F00},    {Key::F6, kNoModifier, 0x4000},
    {Key::F7, kNoModifier, 0x4100},    {Key::F8, kNoModifier, 0x4200},
    {Key::F9, kNoModifier, 0x4300},    {Key::F10, kNoModifier, 0x4400},
    {Key::F11, kNoModifier, 0x8500},   {Key::F12, kNoModifier, 0x8600},
};

struct KeyName {
  std::string_view name;
  Key key;
};
constexpr KeyName kKeyNames[] = {
    {"Enter", Key::Enter}, {"Esc", Key::Esc},   {"Tab", Key::Tab},   {"Backspace", Key::Backspace},
    {"Space", Key::Space}, {"Up", Key::Up},     {"Down", Key::Down}, {"Left", Key::Left},
    {"Right", Key::Right}, {"Home", Key::Home}, {"End", Key::End},   {"PgUp", Key::PgUp},
    {"PgDn", Key::PgDn},   {"Ins", Key::Ins},   {"Del", Key::Del},   {"F1", Key::F1},
    {"F2", Key::F2},       {"F3", Key::F3},     {"F4", Key::F4},     {"F5", Key::F5},
    {"F6", Key::F6},       {"F7", Key::F7},     {"F8", Key::F8},     {"F9", Key::F9},
    {"F10", Key::F10},     {"F11", Key::F11},   {"F12", Key::F12},
};

// Folds only A to Z, whatever the locale; all other bytes must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// For example, scan code 1Eh with 'a' (61h) gives 1E61h.
PcKey pair(uint8_t scan, uint8_t character) { return {uint16_t(scan << 8 | character)}; }

}  // namespace

std::optional<Key> key_named(std::string_view name) {
  for (const KeyName& k : kKeyNames)
    if (same_ignoring_case(k.name, name)) return k.key;
  return std::nullopt;
}

// The modifiers must equal an entry's whole set, so Left with Ctrl and Shift together finds
// nothing even though Ctrl-Left has an entry.
std::optional<PcKey> named_key(Key key, unsigned modifiers) {
  for (const NamedKeyCode& k : kNamedKeys)
    if (k.key == key && k.modifiers == modifiers) return PcKey{k.code};
  return std::nullopt;
}

// The argument must be a letter: nothing is checked here, and another character would index
// outside the table. The callers in this file make sure of it first.
uint8_t letter_scan_code(char letter) { return kLetterScanCodes[lower(letter) - 'a']; }

std::optional<PcKey> modified_letter(char letter, unsigned modifiers) {
  if (!is_letter(letter)) return std::nullopt;
  // Ctrl-C: 'c' is letter 3 and its scan code is 2Eh, so the code is 2E03h, for either case of the
  // letter.
  if (modifiers == kCtrl) return pair(letter_scan_code(letter), uint8_t(lower(letter) - 'a' + 1));
  if (modifiers == kAlt) return pair(letter_scan_code(letter), 0);
  return std::nullopt;
}

PcKey typed_byte(uint8_t b) {
  switch (b) {
    case 0x00: return pair(0x03, 0);  // Ctrl-@, on the 2 key
    // These lookups are dereferenced unchecked, so kNamedKeys must keep an entry for each key and
    // modifier used in this switch.
    case 0x08: return *named_key(Key::Backspace);
    case 0x09: return *named_key(Key::Tab);
    case 0x0D: return *named_key(Key::Enter);
    case 0x1B: return *named_key(Key::Esc);
    case 0x0A: return *named_key(Key::Enter, kCtrl);
    case 0x7F: return *named_key(Key::Backspace, kCtrl);
    default: break;
  }
  // Byte 1 becomes 'a' and 26 becomes 'z', so modified_letter is sure to return a value.
  if (b >= 1 && b <= 26) return *modified_letter(char('a' + b - 1), kCtrl);
  if (b < 0x80 && is_letter(char(b))) return pair(letter_scan_code(char(b)), b);
  // The space entry gives 3920h, the same code as the named Space key. Bytes 1Ch to 1Fh and those
  // from 80h up match no entry.
  for (const CharKey& k : kCharKeys)
    if (b == uint8_t(k.plain) || b == uint8_t(k.shifted)) return pair(k.scan, b);
  return PcKey{b};  // typed on the keypad with Alt held: no scan code
}

std::optional<PcKey> typed_character(char32_t c) {
  if (c < 0x80) return typed_byte(uint8_t(c));
  const int b = emu::unicode_to_cp437(c);
  if (b < 0) return std::nullopt;
  // Not passed through typed_byte, since the picture of a control byte may have a value below 20h:
  // the heart, byte 03h, must stay 0003h and not turn into Ctrl-C.
  return PcKey{uint16_t(b)};
}

}  // namespace pigmento::front
