// The machine kept between runs: found at start, saved back at the end,
// atomically (a temporary file renamed over it, state_file.h) and under a
// lock (store_lock.h) taken only around each save's read-merge-write, so
// that two Pigmentos never leave it half-written nor lose each other's
// changes, and no run holds it while it is stopped or waits. A machine
// file that is a symbolic link is written through to the file it names.
#pragma once

#include <memory>
#include <string>

#include "host/terminal/store_lock.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

// $XDG_STATE_HOME/pigmento when XDG_STATE_HOME is absolute; else under the
// home folder ($HOME when absolute, else the user's entry in the password
// database): ~/.local/state/pigmento. Empty when there is no home folder.
std::string default_state_folder();

// default_state_folder()/machine.json; empty when there is no home folder.
std::string default_machine_path();

// What a run loads the machine for.
enum class LoadFor {
  Chart,        // what another run saved while it was open is said at the save
  CommandLine,  // another run's change is merged without a word
  Reapply,      // read only: nothing moved aside, nothing saved
  Export,       // as Reapply, and without the lock: a save renames a whole file into place
};

struct LoadedMachine {
  emu::MachineConfig config;  // a freshly booted PC unless the file said otherwise
  bool fresh = true;          // no usable file
  std::string warning;        // one line for the user; empty when all went well
  std::string refusal;        // one line: the run must not go on (nothing was changed)
  LoadFor use = LoadFor::Chart;
};

// No file: a freshly booted PC. A file read whole that is not a machine
// file, or one no run here can use (drive C: without a disk, an adapter
// other than a VGA): a freshly booted PC too, the file kept aside as
// FILE.<date>-<time>.invalid (never over an earlier one) and a warning
// that says so; for Reapply and Export a refusal instead, the file left as
// it is.
// Refused, with the file left as it is: a name that is empty or no regular
// file, a file the system would not give (no file handles, permissions,
// I/O), a lock that cannot be taken. Read under a shared lock, or none in
// a folder where no lock can be made (a read-only state: the run does its
// work, and its save says the machine was not kept).
LoadedMachine load_machine(const std::string& path, const LockWait& wait = {}, LoadFor use = LoadFor::Chart);

// Writes the machine file; false with a reason in *error when it cannot
// (never without the lock, never over anything but a regular file, never
// over one whose mode gives no writing: its mode is kept). Creates the
// folders of the name when needed, never those along a link's target (a
// link into a folder that is not there is refused); removes temporary
// files whose writer is gone.
bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error,
                  const LockWait& wait = {});

struct SaveOutcome {
  bool saved = false;
  std::string error;   // why not, when not saved
  std::string notice;  // one line when another run changed the file meanwhile: what was kept
};

// Saves the machine a run leaves after `loaded`, under the lock taken now,
// combined with what another run saved since the load
// (front/services/machine_merge.h). A run that changed nothing (the clock aside)
// writes nothing, and nothing is written where the merge gives the file
// as it is.
SaveOutcome save_machine(const std::string& path, LoadedMachine& loaded, const emu::MachineConfig& next,
                         const LockWait& wait = {});

}  // namespace pigmento::terminal
