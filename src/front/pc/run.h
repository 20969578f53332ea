// One run of the program on an emulated PC, the same for every host: the
// machine bound to the seam and given its host, the program from its entry
// point, and every way a run can end told apart.
#pragma once

#include <string>

#include "pc/emu/machine.h"

namespace pigmento::front {

// How a run ended.
struct RunOutcome {
  enum class End {
    kReturned,   // the program's entry point came back, as a DOS program falling off its end: status 0
    kExited,     // the program ended itself with a status (INT 21h AH=4Ch)
    kFailed,     // the emulated PC or a library it needed failed: `error` says what
    kSignal,     // the host stopped it for a signal: `signal`
    kWaiting,    // it asked for input that no one will give (the host's input is used up)
    kTimeLimit,  // the host's time limit ran out
  };
  End end = End::kReturned;
  int exit_status = 0;  // kReturned, kExited: the program's status; otherwise -1
  int signal = 0;       // kSignal: the signal's number (0: none was named)
  std::string error;    // kFailed: the failure's message

  // Whether the program ended by itself, with `exit_status`.
  bool program_ended() const { return end == End::kReturned || end == End::kExited; }
};

// Runs the program on `machine` with `host` driving it: binds the machine to
// the seam and gives it the host for the length of the run, and leaves it
// unbound and without a host afterwards, however the run ended. The command
// tail is set on the machine beforehand.
RunOutcome run_program(emu::Machine& machine, emu::MachineHost& host);

}  // namespace pigmento::front
