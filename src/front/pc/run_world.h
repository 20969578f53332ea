// This run's facts about the world around the PC, set over what a kept
// machine says, the same way in every host that runs the program from one:
// the program starts at the root of drive C:, which is where the host keeps
// its files and is writable, the clock says the host's time of day, and
// standard output goes to the host's console or a redirection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/emu/machine.h"

namespace pigmento::front {

struct RunWorld {
  std::optional<std::string> disk;              // drive C:'s folder; none: the host's store ignores it
  std::optional<uint32_t> time_hundredths;      // none: the machine file's
  emu::MachineConfig::Stdout stdout_mode = emu::MachineConfig::Stdout::Console;
  // Whether the machine file's empty floppy drives stay empty: a host whose
  // every drive is its one store (the web page's) has no other drive to
  // leave empty.
  bool keep_empty_drives = true;
};

emu::MachineConfig config_for_run(emu::MachineConfig config, const RunWorld& world);

}  // namespace pigmento::front
