#include "host/terminal/keys.h"

namespace pigmento::terminal {

namespace {

using front::Key;

// libtickit's names of the PC's named keys.
struct KeyName {
  std::string_view name;
  Key key;
};
constexpr KeyName kKeyNames[] = {
    {"Enter", Key::Enter},   {"KPEnter", Key::Enter},  {"Escape", Key::Esc},   {"Tab", Key::Tab},
    {"Backspace", Key::Backspace}, {"Space", Key::Space}, {"Up", Key::Up},     {"Down", Key::Down},
    {"Left", Key::Left},     {"Right", Key::Right},    {"Home", Key::Home},    {"End", Key::End},
    {"PageUp", Key::PgUp},   {"PageDown", Key::PgDn},  {"Insert", Key::Ins},   {"Delete", Key::Del},
    {"F1", Key::F1},         {"F2", Key::F2},          {"F3", Key::F3},        {"F4", Key::F4},
    {"F5", Key::F5},         {"F6", Key::F6},          {"F7", Key::F7},        {"F8", Key::F8},
    {"F9", Key::F9},         {"F10", Key::F10},        {"F11", Key::F11},      {"F12", Key::F12},
};

// What a terminal sends that the PC has no key for, read as the key the
// user meant: Esc twice (Alt-Esc where Alt is an Esc prefix) is Esc, and
// Alt-Backspace the shells' word rubout, Ctrl-Backspace.
struct Meant {
  std::string_view name;
  Key key;
  unsigned modifiers;
};
constexpr Meant kMeant[] = {
    {"M-Escape", Key::Esc, front::kNoModifier},
    {"M-Backspace", Key::Backspace, front::kCtrl},
};

// Keys that stand for Ctrl-Break: the terminal has no Break key, and
// Ctrl-\ is free (it is the quit key of a cooked terminal).
constexpr std::string_view kBreakKeys[] = {"C-\\", "Pause", "C-Pause", "Break"};

}  // namespace

std::optional<PcKey> pc_key_for_name(std::string_view name) {
  for (std::string_view b : kBreakKeys)
    if (b == name) return front::kCtrlBreak;
  for (const Meant& m : kMeant)
    if (m.name == name) return front::named_key(m.key, m.modifiers);
  unsigned modifiers = front::kNoModifier;
  while (name.size() > 2 && name[1] == '-') {
    switch (name[0]) {
      case 'S': modifiers |= front::kShift; break;
      case 'C': modifiers |= front::kCtrl; break;
      case 'M': modifiers |= front::kAlt; break;
      default: return std::nullopt;
    }
    name.remove_prefix(2);
  }
  if (name.size() == 1) return front::modified_letter(name[0], modifiers);
  for (const KeyName& k : kKeyNames)
    if (k.name == name) return front::named_key(k.key, modifiers);
  return std::nullopt;
}

std::optional<PcKey> pc_key_for_meta(char c) {
  if (c == 0x7F) return pc_key_for_name("M-Backspace");
  return front::modified_letter(c, front::kAlt);
}

}  // namespace pigmento::terminal
