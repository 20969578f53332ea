// The colour hand-off carried out on the user's terminal: ask it what it
// shows (only what the hand-off needs), write the bytes, keep its record.
#pragma once

#include <string>

#include "host/terminal/chart_colours.h"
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

// The Linux console's own colours: the colour map that ESC ] R brings back
// (Pigmento's colours, set by ESC ] P, are not in it); none where `fd` is
// no console.
ColourAnswers console_colour_map(int fd);

// The colours the chart is to draw in on the terminal on `fd`, asked as it
// opens: its own colours as its record keeps them and as it answers (the
// Linux console's from its colour map), the VGA's own where --vga-colours
// is asked (`vga`) or kept. A terminal found to answer nothing is kept so.
ChartLook look_for_the_chart(int fd, PaletteProtocol protocol, bool vga, const OwnDefaults& said);

// The bytes that give the terminal on `fd` the palette it showed before
// the chart set its own: the colours its record says Pigmento set, its own
// (`theme`, else reset) for the rest; the Linux console's own by ESC ] R.
std::string palette_as_kept(int fd, PaletteProtocol protocol, const TerminalTheme& theme);

}  // namespace pigmento::terminal
