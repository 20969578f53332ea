/*
 * Sets one run's drive, clock and output over a by-value copy of a machine's configuration; an
 * absent disk or time keeps the configured value.
 */
#include "front/pc/run_world.h"

namespace pigmento::front {

emu::MachineConfig config_for_run(emu::MachineConfig config, const RunWorld& world) {
  if (world.disk) config.disk = *world.disk;
  config.drive = 'C';
  config.directory.clear();
  config.read_only = false;
  if (!world.keep_empty_drives) config.empty_drives.clear();
  if (world.time_hundredths) config.time_hundredths = *world.time_hundredths;
  config.stdout_mode = world.stdout_mode;
  return config;
}

}  // namespace pigmento::front
