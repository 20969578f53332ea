// The one record of program-wide state.
//
// Every field lives for the whole run. The main sequence resets the record at
// the start of each run (on DOS .bss is zeroed anyway; on Linux the same
// process may run the program more than once).
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

struct AppState {
  uint8_t blink_on = 0;         // 1: attribute bit 7 blinks, 0: bright background
  uint8_t border = 0;           // the border as read or set
  uint8_t startup_border = 0;
  uint8_t save_io_result = 0;
  PanelText panel_lines[PanelLineCount];
  uint8_t last_key = 0;         // upper-cased character, scan code, or a click zone's byte
  uint8_t insert_mode = 0;      // shared insert/overwrite flag of the input fields
  uint8_t foreground = 0;       // 0-15
  uint8_t prev_foreground = 0;
  uint8_t background = 0;       // 0-7
  uint8_t prev_background = 0;
  uint8_t startup_background = 0;
  uint8_t startup_blink = 0;
  PaletteSet startup_palette;
  Text modify_keys;             // 16 register letters + their 16 control codes
  uint16_t saved_screen = 0;    // segment of a ScreenSnapshot block, 0 when none
  uint16_t panel_background = 0;
  uint16_t mouse_buttons = 0;   // 0, 1 left, 2 right
  uint16_t mouse_x = 0;
  uint8_t mouse_present = 0;
  uint16_t mouse_button_count = 0;
  uint16_t left_zone_counts[ScreenRows] = {};
  uint16_t right_zone_counts[ScreenRows] = {};
  uint16_t mouse_reset_status = 0;
  ClickZoneTable left_zones;
  ClickZoneTable right_zones;
  uint16_t mouse_y = 0;
  Text ansi_sequence;
  uint8_t startup_mode = 0;
  PaletteSet palette;           // the working palette; byte 16 follows the border
  Text blank_line;              // 80 blanks
};

extern AppState app_state;

}  // namespace app
