// The machine kept between runs: found at start, saved back at the end,
// atomically (a temporary file renamed over it) and under a lock (flock on a
// file beside it), so that two Pigmentos never leave it half-written.
#pragma once

#include <string>

#include "pc/emu/machine.h"

namespace pigmento::terminal {

// $XDG_STATE_HOME/pigmento/machine.json, ~/.local/state/pigmento/machine.json
// when XDG_STATE_HOME is unset or not absolute.
std::string default_machine_path();

struct LoadedMachine {
  emu::MachineConfig config;  // a freshly booted PC unless the file said otherwise
  bool fresh = true;          // no usable file
  std::string warning;        // one line for the user; empty when all went well
};

// No file: a freshly booted PC. A file that cannot be read or is not a
// machine file: a freshly booted PC too, the file kept aside as FILE.invalid
// and a warning that says so.
LoadedMachine load_machine(const std::string& path);

// Writes the machine file; false with a reason in *error when it cannot.
// Creates the folder when needed.
bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error);

}  // namespace pigmento::terminal
