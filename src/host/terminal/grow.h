// --grow: the terminal asked to grow to 80 x 50 for the colour chart, and
// its old size asked back at the end only where the window is still the
// size this run set (a size the user chose meanwhile is the user's).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "host/terminal/tty.h"

namespace pigmento::terminal {

struct Growth {
  std::optional<std::pair<int, int>> before;  // columns, rows; none: the size was not changed
  std::pair<int, int> set{0, 0};              // the size the terminal grew to
  bool ignored = false;                       // asked, and the size did not change at all
};

// Asks the terminal for 80 x 50 (at least its own width) where it is
// smaller, and waits up to 2 s for the new size (a signal to end the run
// cuts the wait short).
Growth grow_terminal(const TerminalSession& session);

// The old size asked back, where the terminal still has the size it grew to.
void give_size_back(const TerminalSession& session, const Growth& growth);

// The line for a terminal that ignored the request: what allows it.
std::string growth_ignored_text();

}  // namespace pigmento::terminal
