// The console layer's own state record and the helpers its files share.
// Internal to src/app/display: other modules use console.h.
#pragma once

#include <stdint.h>

#include "app/core/types.h"

namespace app {

struct ConsoleState {
  // Current window, 1-based screen coordinates.
  uint8_t left, top, right, bottom;
  TextAttribute attribute;          // used by every write and clear
  TextAttribute startup_attribute;  // found under the cursor at start, bit 7 cleared
  uint16_t last_mode;               // BIOS mode, + 256 when more than 25 rows
  bool break_check;                 // Ctrl-Break ends the program at the next read_key
  bool scan_waiting;                // the last read_key returned 0 ...
  uint8_t waiting_scan;             // ... and this scan code comes next
  uint32_t random_seed;
  uint8_t tail_length;              // the command tail, copied from the PSP at start
  uint8_t tail[127];
  bool file_open;
  uint16_t file_handle;
  uint8_t io_result;                // first error since io_result() was last read
  void (*fatal_give_back)();        // run before a run-time error's report
  bool dos_break_taken;             // DOS's BREAK switched off by quiet_dos_breaks ...
  uint8_t dos_break_found;          // ... and what it was
};

extern ConsoleState console_state;

// Back to the all-zero record; program_main calls it before start_console.
void reset_console_state();

// Screen geometry as the BIOS data area gives it (80 and 25 when it says 0).
uint8_t screen_columns();
// Segment of text video memory: B000h in mode 7, else B800h.
uint16_t video_segment();
// The whole screen becomes the window and the cursor goes to its top-left.
void window_to_whole_screen();
// DOS's BREAK off and its Ctrl-C handler one that goes on (set_break_check);
// BREAK back as found (end_program).
void quiet_dos_breaks();
void give_back_dos_breaks();

// The console operations that can end the program with a run-time error,
// given as the location in its report ("Runtime error N at 0000:00LL.").
enum class FaultSite : uint16_t {
  CreateFile = 1,
  WriteText = 2,
  WriteLineEnd = 3,
  CloseFile = 4,
  TakeBlock = 5,
  GiveBackBlock = 6,
};

}  // namespace app
