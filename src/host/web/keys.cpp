#include "host/web/keys.h"

#include "pc/emu/cp437.h"

namespace pigmento::web {

namespace {

struct NamedKey {
  const char* dom;  // KeyboardEvent.key
  front::Key key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", front::Key::Enter},   {"Escape", front::Key::Esc},      {"Tab", front::Key::Tab},
    {"Backspace", front::Key::Backspace}, {" ", front::Key::Space},   {"ArrowUp", front::Key::Up},
    {"ArrowDown", front::Key::Down}, {"ArrowLeft", front::Key::Left}, {"ArrowRight", front::Key::Right},
    {"Home", front::Key::Home},     {"End", front::Key::End},         {"PageUp", front::Key::PgUp},
    {"PageDown", front::Key::PgDn}, {"Insert", front::Key::Ins},      {"Delete", front::Key::Del},
    {"F1", front::Key::F1},   {"F2", front::Key::F2},   {"F3", front::Key::F3},   {"F4", front::Key::F4},
    {"F5", front::Key::F5},   {"F6", front::Key::F6},   {"F7", front::Key::F7},   {"F8", front::Key::F8},
    {"F9", front::Key::F9},   {"F10", front::Key::F10}, {"F11", front::Key::F11}, {"F12", front::Key::F12},
};

}  // namespace

std::optional<front::PcKey> pc_key_of_event(const std::string& key, const std::string& code, unsigned modifiers) {
  const bool ctrl = (modifiers & front::kCtrl) != 0, alt = (modifiers & front::kAlt) != 0;
  if (ctrl && !alt && (key == "Pause" || key == "Cancel")) return front::kCtrlBreak;
  for (const NamedKey& k : kNamedKeys)
    if (key == k.dom) return front::named_key(k.key, modifiers);
  // Ctrl and Alt together are AltGr as Windows reports it: the key types
  // the character it reports, as below.
  const bool one_of = ctrl != alt;
  // A letter with Ctrl or Alt by the key's place (the character the browser
  // reports then depends on the system's layout and shortcuts).
  if (one_of && code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return front::modified_letter(code[3], modifiers & (front::kCtrl | front::kAlt));
  if (one_of) return std::nullopt;
  // A typed character: the key reports what it types, Shift included.
  size_t pos = 0;
  const int32_t cp = key.empty() ? -1 : emu::next_utf8(key, pos);
  if (cp < 0 || pos != key.size()) return std::nullopt;
  return front::typed_character(char32_t(cp));
}

}  // namespace pigmento::web
