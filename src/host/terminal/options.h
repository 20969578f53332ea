// The terminal host's command line: host options first, then the program's
// own parameters.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pigmento::terminal {

struct Options {
  std::optional<std::string> machine_file;  // --machine FILE
  bool help = false, version = false;
  bool reapply = false;                     // --reapply: the kept colours to this terminal
  bool vga_colours = false;                 // --vga-colours: the VGA's own colours, kept for this terminal
  std::vector<std::string> parameters;      // the program's, in order
  std::string error;                        // non-empty: a bad host option
};

// Host options come first and begin with "--" (-h is --help); "--" ends
// them; the first other word starts the program's parameters.
Options parse_options(int argc, char** argv);

// The longest DOS command tail (the PSP holds 127 bytes with the 0Dh).
inline constexpr size_t kMaxCommandTail = 126;

// The DOS command tail: the parameters joined with single blanks, UTF-8
// mapped to code page 437. *error says why when that cannot be done (a
// character outside code page 437, or a tail too long for DOS).
std::string command_tail(const std::vector<std::string>& parameters, std::string* error);

// Whether the program will find parameters in the tail: it splits words at
// every byte of 32 or below, so blanks and a batch line's carriage return
// alone give none (and the colour chart opens).
bool tail_has_parameters(const std::string& tail);

std::string help_text();
std::string version_text();

}  // namespace pigmento::terminal
