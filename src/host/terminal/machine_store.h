// The machine kept between runs: found at start, saved back at the end,
// atomically (a temporary file renamed over it) and under a lock (flock on a
// file beside it), so that two Pigmentos never leave it half-written.
#pragma once

#include <string>

#include "host/terminal/store_lock.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

// $XDG_STATE_HOME/pigmento/machine.json when XDG_STATE_HOME is absolute;
// else under the home folder ($HOME when absolute, else the user's entry in
// the password database): ~/.local/state/pigmento/machine.json. Empty when
// there is no home folder.
std::string default_machine_path();

struct LoadedMachine {
  emu::MachineConfig config;  // a freshly booted PC unless the file said otherwise
  bool fresh = true;          // no usable file
  std::string warning;        // one line for the user; empty when all went well
  std::string refusal;        // one line: the run must not go on (nothing was changed)
};

// No file: a freshly booted PC. A file read whole that is not a machine
// file: a freshly booted PC too, the file kept aside as
// FILE.<date>-<time>.invalid (never over an earlier one) and a warning
// that says so. Refused, with the file left as it is: a name that is empty
// or no regular file, a file the system would not give (no file handles,
// permissions, I/O), a lock that cannot be taken.
LoadedMachine load_machine(const std::string& path, const LockWait& wait = {});

// Writes the machine file; false with a reason in *error when it cannot
// (never without the lock, never over anything but a regular file).
// Creates the folder when needed; removes temporary files that runs killed
// while saving left behind.
bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error,
                  const LockWait& wait = {});

// The state folder's own files share these two (a terminal's record too):
// a bad file moved aside as FILE.<date>-<time>[-N].invalid, never over an
// earlier one (the new name; empty when it could not be moved), and the
// FILE.tmp<pid> files of saves that were killed before their rename,
// removed (only with FILE's lock held: every save writes its own under it).
std::string keep_aside(const std::string& path);
void remove_stale_temporaries(const std::string& path);

}  // namespace pigmento::terminal
