#include "host/terminal/keys.h"

namespace pigmento::terminal {

namespace {

using front::Key;

// libtickit's names where they are not the keycaps' (front::key_named).
struct LongName {
  std::string_view name, keycap;
};
constexpr LongName kLongNames[] = {
    {"Escape", "Esc"}, {"PageUp", "PgUp"}, {"PageDown", "PgDn"}, {"Insert", "Ins"},
    {"Delete", "Del"}, {"KPEnter", "Enter"},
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

// Shift with these gives the program no keystroke (front::named_key): the
// host takes them for the view.
struct ScrollKey {
  std::string_view name;
  ViewScroll scroll;
};
constexpr ScrollKey kScrollKeys[] = {
    {"S-Up", ViewScroll::kRowUp},        {"S-Down", ViewScroll::kRowDown}, {"S-PageUp", ViewScroll::kPageUp},
    {"S-PageDown", ViewScroll::kPageDown}, {"S-Home", ViewScroll::kTop},     {"S-End", ViewScroll::kBottom},
};

}  // namespace

std::optional<ViewScroll> view_scroll_for_name(std::string_view name) {
  for (const ScrollKey& k : kScrollKeys)
    if (k.name == name) return k.scroll;
  return std::nullopt;
}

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
  for (const LongName& n : kLongNames)
    if (n.name == name) name = n.keycap;
  const auto key = front::key_named(name);
  if (!key) return std::nullopt;
  return front::named_key(*key, modifiers);
}

std::optional<PcKey> pc_key_for_meta(char c) {
  if (c == 0x7F) return pc_key_for_name("M-Backspace");
  return front::modified_letter(c, front::kAlt);
}

}  // namespace pigmento::terminal
