// The program's entry point and the seams of its main sequence.
#pragma once

#include "app/core/text.h"

namespace app {

// The whole program: start-up checks, then command-line or interactive mode.
// Always ends through end_program.
void program_main();

void require_vga();
// Returns only when the memory the interactive mode's dialogues take is
// free; otherwise "Not enough memory" and the end, with nothing changed.
void require_dialogue_memory();
void read_startup_colours(uint8_t& fg, uint8_t& bg);
void init_interactive();
void run_interactive(Text& sequence);
[[noreturn]] void finish_interactive();
// For a fatal end during the interactive mode: the start-up mode, adapter
// settings and cursor back, the screen cleared, as cancel leaves them.
void give_back_start_screen();
void run_command_line();

}  // namespace app
