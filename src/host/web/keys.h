// The page's key events onto the PC's keyboard (front/pc/keyboard.h): a
// browser KeyboardEvent's `key` and `code` with the modifiers held, as the
// US PC keyboard would give them. Nothing for keys the PC has no keystroke
// for (the page keeps their own meaning).
#pragma once

#include <optional>
#include <string>

#include "front/pc/keyboard.h"

namespace pigmento::web {

std::optional<front::PcKey> pc_key_of_event(const std::string& key, const std::string& code, unsigned modifiers);

}  // namespace pigmento::web
