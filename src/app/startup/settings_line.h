// The settings line that saves write and command-line mode re-applies.
#pragma once

#include "app/core/text.h"

namespace app {

Text settings_params();   // the interactive form's parameter part
Text palette_list();      // 16 values, zero-padded to 3, comma-separated
uint8_t blink_digit();    // '1' or '0'

}  // namespace app
