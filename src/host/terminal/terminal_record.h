// Where each terminal's TerminalRecord is kept between runs: one small file
// per terminal device (pts/3, tty1, ...) in the folder of the default machine
// file, so every machine file and every run in that terminal find it. The
// adapter's state is the machine's and shared by all terminals; what a
// terminal showed before Pigmento set its colours is that terminal's alone.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/colour_handoff.h"

namespace pigmento::terminal {

// The record's file for the terminal on `fd`: .../pigmento/terminals/pts-3.json;
// none when fd is not a terminal.
std::optional<std::string> terminal_record_path(int fd);

// Which terminal holds the device on `fd` now: the time its device node
// last changed, which a pseudo-terminal's gets when it is allocated (writes
// leave it alone). A new terminal on a device number used before (an xterm
// closed, a tmux pane opened on its pts) has another one. Empty when fd is
// not a terminal.
std::string terminal_identity(int fd);

// Bounds on what is read: a record is under 4 KiB and nests 3 deep.
inline constexpr size_t kTerminalRecordMaxBytes = 64 * 1024;
inline constexpr int kTerminalRecordMaxDepth = 8;

struct LoadedRecord {
  TerminalRecord record;
  std::string warning;  // one line for the user when a bad file was put aside; empty otherwise
};

// An empty record when there is no file, it cannot be read, or it was kept
// for another terminal than `identity` (when given) on the same device.
// Read as a machine file is: only a regular file (a FIFO, a device or a
// link to one is never opened, so nothing can hang or flood the run), and
// within the bounds above; one that is not a record (or not a regular
// file) is kept aside as FILE.<date>-<time>.invalid and ignored.
// `read_only`: a bad file is ignored and left where it is.
LoadedRecord load_terminal_record(const std::string& path, const std::string& identity = {}, bool read_only = false);

// Atomically, under the record's own lock (FILE.lock): a temporary file
// made new (never through a link planted at its name), synced and renamed
// over it, the folder synced, after those of killed runs are removed; for
// the terminal `identity`.
// An empty record removes the file. False with a reason in *error when it
// cannot.
bool save_terminal_record(const std::string& path, const TerminalRecord& record, std::string* error,
                          const std::string& identity = {});

}  // namespace pigmento::terminal
