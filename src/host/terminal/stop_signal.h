// A signal whose default action ends the process ends the run first: the
// host gives the terminal back, then dies by it (run_program names it).
#pragma once

#include "host/terminal/tty.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

// The signal flags since they were last taken; throws RunStopped for a
// signal that ends the process.
inline SignalFlags take_signals_or_stop() {
  const SignalFlags flags = TerminalSession::take_signals();
  if (flags.stop_signal != 0) throw emu::RunStopped{emu::RunStopped::Reason::Interrupted, flags.stop_signal};
  return flags;
}

}  // namespace pigmento::terminal
