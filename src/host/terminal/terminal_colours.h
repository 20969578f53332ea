// The colour hand-off carried out on the user's terminal: ask it what it
// shows (only what the hand-off needs), write the bytes, keep its record.
#pragma once

#include <string>

#include "host/terminal/colour_handoff.h"

namespace pigmento::terminal {

// How long a terminal may take to answer; every terminal answers at once,
// so this only bounds the wait on one that does not answer at all, which
// its record then keeps, so that later runs there do not wait again.
inline constexpr int kAnswerTimeoutMs = 1000;

struct HandedOver {
  std::string warning;   // lines for the user now (a bad record kept aside, no home folder); empty: none
  std::string not_kept;  // why the terminal's record could not be saved; empty when it was, or needed no save
};

// Carries `request` out on the terminal on `fd` and keeps its record.
HandedOver hand_over_colours(int fd, const HandoffRequest& request);

}  // namespace pigmento::terminal
