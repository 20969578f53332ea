// The hand-off of a text attribute to the ANSI console driver.
#pragma once

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

void check_ansi();                         // returns only when a driver is present
Text build_sgr(TextAttribute attribute);   // tests, writes the reset, returns the SGR text
void dos_write(const Text& text);          // through DOS string output; no "$" inside

}  // namespace app
