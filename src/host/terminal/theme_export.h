// `pigmento --export FORMAT`: the colours of the kept PC as a theme file
// for another terminal, on standard output: as this terminal shows them
// (shown_colours.h: its own where a register keeps its BIOS value, asked
// where its record does not hold them), the VGA's with --vga-colours or
// outside a terminal. Reads the kept machine and this terminal's record
// and writes nothing else: no lock, no file moved aside, no colour set.
#pragma once

#include "host/terminal/options.h"

namespace pigmento::terminal {

// The status: 0 when the whole file went out, 1 when standard output did
// not take it (closed, a full disk: said on standard error), 2 when the
// kept machine cannot be read.
int export_theme(const Options& options);

}  // namespace pigmento::terminal
