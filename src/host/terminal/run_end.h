// How a command-line run ended, said for a Linux user on standard error
// beside what the program showed on its screen: the parameter it refused,
// and why a save failed, in terms of this host's drive C:.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/emu/machine.h"

namespace pigmento::terminal {

// The first word of a DOS command tail that the program's command-line
// rules refuse (too short, a first character that names no form, a bad
// colour letter or blink digit, a third colour character other than B);
// none when every word is a form the program applies. Code page 437, as in
// the tail.
std::optional<std::string> first_refused_parameter(const std::string& tail);

struct RunEnd {
  int status = 0;
  std::string screen_text;   // the rows the run wrote, as plain text
  std::string tail;          // the DOS command tail
  emu::Machine::DosFailure dos_failure;
  std::string drive_directory;  // the host directory that is drive C:
  bool drive_deleted = false;   // that directory was removed while the shell stayed in it
};

// Whether the directory at `path` has been removed (it is still open as the
// current directory, with no name left).
bool directory_deleted(const std::string& path);

// The lines for standard error, each beginning "pigmento: "; none when the
// program's own report needs no more.
std::vector<std::string> explain_run_end(const RunEnd& end);

}  // namespace pigmento::terminal
