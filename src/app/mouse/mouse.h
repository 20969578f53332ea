// Mouse driver calls and click zones.
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

struct MouseReset {
  uint16_t status = 0;
  uint16_t buttons = 0;
};
MouseReset reset_mouse_driver();
void show_pointer();
void hide_pointer();
struct PointerState {
  uint16_t buttons = 0, x = 0, y = 0;
};
PointerState read_pointer();
void place_pointer(uint16_t x, uint16_t y);

void build_click_zones();
void parse_zone_row(uint8_t row, const Text& text, ClickZoneTable& table);
uint16_t find_zone(const ClickZoneTable& zones, const uint16_t (&counts)[ScreenRows]);
// One poll; a key code that a click produced goes to `pending_key`.
void poll_mouse(uint16_t& pending_key);

}  // namespace app
