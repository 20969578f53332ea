// The chart's drawing step that the main screen is built from.
#pragma once

#include <stdint.h>

#include "app/core/text.h"

namespace app {

// The three chart lines of band b (background b), each followed by the
// side-panel line of its row.
void draw_chart_band(uint8_t b, const Text (&panel)[3]);

}  // namespace app
