// A terminal's keys (libtickit's names, eighth-bit Alt) translated onto the
// PC's keyboard (front/pc/keyboard.h), which gives each its keystroke.
#pragma once

#include <optional>
#include <string_view>

#include "front/pc/keyboard.h"
#include "host/terminal/view.h"

namespace pigmento::terminal {

using front::PcKey;

// A key by libtickit's name: "Enter", "Escape", "Up", "C-Left", "M-x",
// "C-a", "S-Tab", "F1", "PageUp", ... with its modifier prefixes (S- C- M-).
// Keys the PC keyboard has no code for give nothing. Typed characters come
// as text, not by name: front::typed_character.
std::optional<PcKey> pc_key_for_name(std::string_view name);

// The host's own keys, by libtickit's name ("S-Up", "S-PageDown", ...),
// which scroll the view of a short terminal; nothing for the rest.
std::optional<ViewScroll> view_scroll_for_name(std::string_view name);

// Alt with the ASCII character c, as a terminal that sends Alt by setting
// the eighth bit sends it (80h + c): what the same key sent with an Esc
// prefix gives. Alt with a letter, and Alt-Backspace (c = 7Fh); nothing for
// the rest, as the PC has no keystroke the program reads for them.
std::optional<PcKey> pc_key_for_meta(char c);

}  // namespace pigmento::terminal
