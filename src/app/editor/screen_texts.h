// The fixed texts of the main screen, kept apart from the drawing code.
#pragma once

#include <stdint.h>

#include "app/core/text.h"

namespace app {

// Side-panel line 1-24 (columns 65-80 of that row), colour switches included,
// scrambled lines already unscrambled.
Text side_panel_line(uint8_t line);

// Help-panel text k, 1-18 (rows 32-49 from column 2), colour switches included.
Text help_text(uint8_t k);

// "-=<* " + the banner + " *>=-": 58 characters, unscrambled.
Text banner_line();

// The name of colour 0-15, at most 12 characters.
Text colour_name(uint8_t colour);

}  // namespace app
