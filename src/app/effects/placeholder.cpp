// Temporary definitions so the program links while the effects are written.
// Deleted in the commit that brings the real ones.
#include "app/effects/effects.h"

namespace app {
void draw_title_page() {}
void intro_scroll() {}
void roll_band_colours(uint16_t, uint8_t, uint8_t) {}
void march_title_colours() {}
void ticker_step(PanelAnimation&, uint8_t) {}
void show_clock(PanelAnimation&) {}
Text build_ticker_text() { return Text(); }
}  // namespace app
