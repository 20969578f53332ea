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

// An empty record when there is no file or it cannot be read.
TerminalRecord load_terminal_record(const std::string& path);

// Atomically (a temporary file renamed over it); an empty record removes the
// file. False with a reason in *error when it cannot.
bool save_terminal_record(const std::string& path, const TerminalRecord& record, std::string* error);

}  // namespace pigmento::terminal
