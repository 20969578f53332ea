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
  bool grow = false;                        // --grow: ask the terminal for 80 x 50 for the chart
  std::optional<std::string> export_format;  // --export FORMAT: the colours as a theme file, to stdout
  std::vector<std::string> parameters;      // the program's, in order
  std::string error;                        // non-empty: a bad host option
};

// Host options come first and begin with "--" (-h is --help); "--" ends
// them; the first other word starts the program's parameters.
Options parse_options(int argc, char** argv);

std::string help_text();
std::string version_text();

}  // namespace pigmento::terminal
