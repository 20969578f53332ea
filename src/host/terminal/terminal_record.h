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

// An empty record when there is no file, it cannot be read, or it was kept
// for another terminal than `identity` (when given) on the same device.
TerminalRecord load_terminal_record(const std::string& path, const std::string& identity = {});

// Atomically (a temporary file renamed over it), for the terminal
// `identity`; an empty record removes the file. False with a reason in
// *error when it cannot.
bool save_terminal_record(const std::string& path, const TerminalRecord& record, std::string* error,
                          const std::string& identity = {});

}  // namespace pigmento::terminal
