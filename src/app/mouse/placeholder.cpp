// Temporary definitions so the program links while the mouse module is written.
// Deleted in the commit that brings the real ones.
#include "app/mouse/mouse.h"

namespace app {
void build_click_zones() {}
void show_pointer() {}
void hide_pointer() {}
void place_pointer(uint16_t, uint16_t) {}
void poll_mouse(uint16_t& pending_key) { pending_key = 0; }
}  // namespace app
