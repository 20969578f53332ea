// The settings line that gives a PC's colours again: what the program's
// save dialogue writes to a batch file ("Pigmento", the console pair's
// letters, the blink switch, the border, the 16 palette registers), made
// from the machine a run leaves, for a host to show or hand on.
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/machine.h"

namespace pigmento::front {

// "Pigmento BO !0 R05 P000,001,...": the pair of `console_attribute` (the
// ANSI driver's colours the run handed over), then `machine`'s blink,
// border and palette registers.
std::string settings_line(const emu::MachineConfig& machine, uint8_t console_attribute);

// The parameters of the line: what follows "Pigmento ".
std::string settings_parameters(const emu::MachineConfig& machine, uint8_t console_attribute);

}  // namespace pigmento::front
