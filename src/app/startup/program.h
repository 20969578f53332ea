// The program's entry point and the seams of its main sequence.
#pragma once

#include "app/core/text.h"

namespace app {

// The whole program: start-up checks, then command-line or interactive mode.
// Always ends through end_program.
void program_main();

void require_vga();
void read_startup_colours(uint8_t& fg, uint8_t& bg);
void init_interactive();
void run_interactive(Text& sequence);
[[noreturn]] void finish_interactive();
void run_command_line();

}  // namespace app
