// The terminal host: Pigmento in a real Linux terminal, with the machine kept
// between runs.
#pragma once

namespace pigmento::terminal {

// `pigmento [host options] [parameters]`. Returns the exit status.
int run_terminal(int argc, char** argv);

}  // namespace pigmento::terminal
