// The program's layer over the VGA adapter's colour and display registers.
// Everything written here stays in the adapter after the program ends.
#pragma once

#include <stdint.h>

#include "app/core/types.h"

namespace app {

void read_palette_set(PaletteSet& out);
void write_palette_set(const PaletteSet& in);
uint8_t read_border();
void write_border(uint8_t value);         // also byte 16 of app_state.palette
void set_blink(uint8_t on);
uint8_t read_blink_state();               // 1 blink, 0 bright background
void set_cursor_shape(uint16_t shape);
void set_palette_loading(uint8_t disable);
void set_screen_refresh(uint8_t on);
void set_display_start(uint16_t scan_lines);
// The next step of a scroll that moves one step a frame: called again at
// most a frame after the last step returned, it shows each step one frame.
void step_display_start(uint16_t scan_lines);

}  // namespace app
