// How many colours a terminal shows, as its terminfo entry says: the
// `colors` number and the true-colour flags (`Tc`, `RGB`) of the entry
// that TERM names, read from the compiled entry where the terminfo
// library looks for it ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, the
// system's folders).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pigmento::terminal {

struct TerminfoColours {
  int colours = -1;         // the `colors` number; -1: not said
  bool true_colour = false;  // `Tc` or `RGB` set, or `colors` of 2^24
  friend bool operator==(const TerminfoColours&, const TerminfoColours&) = default;
};

// From a compiled entry's bytes (both the 16-bit and the 32-bit number
// formats); none when they are not an entry.
std::optional<TerminfoColours> parse_terminfo(std::string_view entry);

// The entry of terminal `name`; none when there is none to read.
std::optional<TerminfoColours> terminfo_colours(const std::string& name);

}  // namespace pigmento::terminal
