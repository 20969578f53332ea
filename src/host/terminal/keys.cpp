#include "host/terminal/keys.h"

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

namespace {

// Scan codes of the US PC keyboard's letter keys, a to z.
constexpr uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
};

// The other printable characters: the key that types them, plain or shifted.
struct CharKey {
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

struct NamedKey {
  std::string_view name;
  uint16_t code;
};
// Keys with a name of their own; scan code x 256 + character.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D},        {"Escape", 0x011B},      {"M-Escape", 0x011B},
    {"Tab", 0x0F09},          {"S-Tab", 0x0F00},       {"Backspace", 0x0E08},
    {"C-Backspace", 0x0E7F},  {"M-Backspace", 0x0E7F},  // the shells' word rubout
    {"Space", 0x3920},        {"Up", 0x4800},          {"Down", 0x5000},
    {"Left", 0x4B00},         {"Right", 0x4D00},       {"Home", 0x4700},
    {"End", 0x4F00},          {"PageUp", 0x4900},      {"PageDown", 0x5100},
    {"Insert", 0x5200},       {"Delete", 0x5300},      {"C-Left", 0x7300},
    {"C-Right", 0x7400},      {"C-Home", 0x7700},      {"C-End", 0x7500},
    {"C-PageUp", 0x8400},     {"C-PageDown", 0x7600},  {"F1", 0x3B00},
    {"F2", 0x3C00},           {"F3", 0x3D00},          {"F4", 0x3E00},
    {"F5", 0x3F00},           {"F6", 0x4000},          {"F7", 0x4100},
    {"F8", 0x4200},           {"F9", 0x4300},          {"F10", 0x4400},
    {"F11", 0x8500},          {"F12", 0x8600},         {"KPEnter", 0x1C0D},
};

// Keys that stand for Ctrl-Break: the terminal has no Break key, and
// Ctrl-\ is free (it is the quit key of a cooked terminal).
constexpr std::string_view kBreakKeys[] = {"C-\\", "Pause", "C-Pause", "Break"};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

uint8_t letter_scan_code(char letter) { return kLetterScanCodes[lower(letter) - 'a']; }

std::optional<PcKey> pc_key_for_text(char32_t character) {
  if (character < 0x80) {
    char c = char(character);
    if (is_letter(c)) return PcKey{uint16_t(letter_scan_code(c) << 8 | uint8_t(c))};
    for (const CharKey& k : kCharKeys)
      if (k.plain == c || k.shifted == c) return PcKey{uint16_t(k.scan << 8 | uint8_t(c))};
    return std::nullopt;
  }
  // Beyond ASCII only 80h-FFh are typed (with Alt on the keypad); the pictures
  // of the control bytes and of 7Fh are not.
  const int b = emu::unicode_to_cp437(character);
  if (b < 0x80) return std::nullopt;
  return PcKey{uint16_t(b)};
}

std::optional<PcKey> pc_key_for_name(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return PcKey{k.code};
  for (std::string_view b : kBreakKeys)
    if (b == name) return PcKey{0, true};
  if (name.size() == 3 && name[1] == '-' && is_letter(name[2])) {
    uint8_t scan = letter_scan_code(name[2]);
    if (name[0] == 'C') return PcKey{uint16_t(scan << 8 | (lower(name[2]) - 'a' + 1))};  // Ctrl: 1-26
    if (name[0] == 'M') return PcKey{uint16_t(scan << 8)};                               // Alt: 0
  }
  return std::nullopt;
}

std::optional<PcKey> pc_key_for_meta(char c) {
  if (c == 0x7F) return pc_key_for_name("M-Backspace");
  if (!is_letter(c)) return std::nullopt;
  const char name[] = {'M', '-', c};
  return pc_key_for_name(std::string_view(name, sizeof name));
}

}  // namespace pigmento::terminal
