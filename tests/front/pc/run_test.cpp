// run_program: every way a run ends comes back told apart, and the machine
// is bound and driven by the host only for the length of the run.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>

#include "front/pc/run.h"

namespace pigmento::front {
namespace {

// A host that ends the run as a case says at the program's first keyboard
// check (the interactive mode's intro checks it at once), and notes what it
// saw of the seam and how often its hooks were called.
class EndingHost : public emu::MachineHost {
 public:
  explicit EndingHost(std::function<void()> end) : end_(std::move(end)) {}
  void keyboard_empty(emu::Machine& machine, bool) override {
    bound_to_its_machine_ = emu::bound_machine() == &machine;
    ++hooks_;
    end_();
  }
  void time_advanced(emu::Machine&) override { ++hooks_; }
  void vertical_retrace(emu::Machine&) override { ++hooks_; }
  bool bound_to_its_machine() const { return bound_to_its_machine_; }
  int hooks() const { return hooks_; }

 private:
  std::function<void()> end_;
  bool bound_to_its_machine_ = false;
  int hooks_ = 0;
};

TEST(RunProgram, EachWayARunEndsIsToldApart) {
  struct Case {
    const char* why;
    std::function<void()> end;
    RunOutcome::End expected;
    int signal;
    const char* error;
  } const kCases[] = {
      {"no input will come", [] { throw emu::RunStopped{emu::RunStopped::Reason::Waiting}; },
       RunOutcome::End::kWaiting, 0, ""},
      {"the time limit", [] { throw emu::RunStopped{emu::RunStopped::Reason::Timeout}; },
       RunOutcome::End::kTimeLimit, 0, ""},
      {"a signal", [] { throw emu::RunStopped{emu::RunStopped::Reason::Interrupted, SIGTERM}; },
       RunOutcome::End::kSignal, SIGTERM, ""},
      {"a failure", [] { throw std::runtime_error("no libtickit"); }, RunOutcome::End::kFailed, 0,
       "no libtickit"},
  };
  for (const Case& c : kCases) {
    emu::Machine machine;
    EndingHost host(c.end);
    const RunOutcome outcome = run_program(machine, host);
    EXPECT_EQ(outcome.end, c.expected) << c.why;
    EXPECT_EQ(outcome.signal, c.signal) << c.why;
    EXPECT_EQ(outcome.error, c.error) << c.why;
    EXPECT_EQ(outcome.exit_status, -1) << c.why;
    EXPECT_FALSE(outcome.program_ended()) << c.why;
    EXPECT_TRUE(host.bound_to_its_machine()) << c.why;
  }
}

TEST(RunProgram, AProgramThatEndsGivesItsStatus) {
  struct Case {
    const char* tail;
    int status;
  } const kCases[] = {{"R05", 0}, {"IA", 1}, {"$..\\X.BAT", 3}};
  for (const Case& c : kCases) {
    emu::Machine machine;
    machine.set_command_tail(c.tail);
    EndingHost host([] { throw std::logic_error("a command line reads no key"); });
    const RunOutcome outcome = run_program(machine, host);
    EXPECT_EQ(outcome.end, RunOutcome::End::kExited) << c.tail;
    EXPECT_EQ(outcome.exit_status, c.status) << c.tail;
    EXPECT_TRUE(outcome.program_ended()) << c.tail;
  }
}

// However the run ended, the seam is unbound and the machine has no host:
// what the host does with the machine afterwards reaches no hook of it.
TEST(RunProgram, TheMachineIsLeftUnboundAndWithoutTheHost) {
  const std::function<void()> ends[] = {
      [] { throw emu::RunStopped{emu::RunStopped::Reason::Waiting}; },
      [] { throw std::runtime_error("failed"); },
  };
  for (const auto& end : ends) {
    emu::Machine machine;
    EndingHost host(end);
    run_program(machine, host);
    EXPECT_EQ(emu::bound_machine(), nullptr);
    const int hooks = host.hooks();
    machine.advance_to(machine.now_us() + 1000000);
    EXPECT_EQ(host.hooks(), hooks);
  }
}

}  // namespace
}  // namespace pigmento::front
