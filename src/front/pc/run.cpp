/*
 * Runs the program once and turns the way control comes back, a plain return or a caught
 * exception, into a RunOutcome. A Binding gives the machine its host and binds it to the seam
 * before program_main starts, and its destructor undoes both when run_program is left.
 */
#include "front/pc/run.h"

#include <exception>

#include "app/startup/program.h"

namespace pigmento::front {

namespace {

// The machine bound to the seam, with its host, for the length of a scope.
class Binding {
 public:
  Binding(emu::Machine& machine, emu::MachineHost& host) : machine_(machine) {
    machine.set_host(&host);
    emu::bind_machine(&machine);
  }
  ~Binding() {
    emu::bind_machine(nullptr);
    machine_.set_host(nullptr);
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

 private:
  emu::Machine& machine_;
};

// Only Interrupted carries a signal number over; for the other reasons `signal` stays 0.
RunOutcome stopped(const emu::RunStopped& stop) {
  RunOutcome outcome;
  outcome.exit_status = -1;
  switch (stop.reason) {
    case emu::RunStopped::Reason::Waiting: outcome.end = RunOutcome::End::kWaiting; break;
    case emu::RunStopped::Reason::Timeout: outcome.end = RunOutcome::End::kTimeLimit; break;
    case emu::RunStopped::Reason::Interrupted:
      outcome.end = RunOutcome::End::kSignal;
      outcome.signal = stop.signal;
      break;
  }
  return outcome;
}

}  // namespace

RunOutcome run_program(emu::Machine& machine, emu::MachineHost& host) {
  RunOutcome outcome;
  // Declared outside the try block, so the machine is still bound while a handler fills in the
  // outcome.
  Binding binding(machine, host);
  try {
    app::program_main();
    outcome.end = RunOutcome::End::kReturned;
    outcome.exit_status = 0;
  } catch (const emu::ProgramEnded& ended) {
    outcome.end = RunOutcome::End::kExited;
    outcome.exit_status = ended.status;
  } catch (const emu::RunStopped& stop) {
    // Replaces the whole outcome, so the exit status becomes -1.
    outcome = stopped(stop);
  } catch (const std::exception& failure) {
    outcome.end = RunOutcome::End::kFailed;
    outcome.exit_status = -1;
    outcome.error = failure.what();
  }
  return outcome;
}

}  // namespace pigmento::front
