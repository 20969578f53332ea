// The wall-clock pacer: the emulated PC's virtual clock follows the wall
// clock, so that the program's waits last as long as they say and the
// process sleeps instead of spinning. The clock and the way to wait are
// injected: a host waits for its own input meanwhile, a test moves a fake.
#pragma once

#include <cstdint>
#include <functional>

#include "front/services/polling.h"
#include "pc/emu/machine.h"

namespace pigmento::front {

// The wall clock a pacer follows, and how it waits.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual uint64_t now_us() = 0;
  // Waits up to `us` (0: only looks at what has come); may come back
  // early, when input came.
  virtual void wait_us(uint64_t us) = 0;
};

// The system's steady clock, waiting by sleeping: for a host that has no
// input to wait for.
class SteadyClock : public WallClock {
 public:
  uint64_t now_us() override;
  void wait_us(uint64_t us) override;
};

class Pacer {
 public:
  // `clock` must outlive the pacer.
  explicit Pacer(WallClock& clock) : clock_(clock) {}

  // Ties the two clocks together at the first call; later calls do nothing.
  void start(const emu::Machine& machine);

  // The machine's clock moved (MachineHost::time_advanced). Ahead of the
  // wall clock by more than a millisecond, it waits until the wall clock
  // catches up, calling `before_waiting` first (the host shows what the
  // program drew); otherwise it looks at what came. Behind by more than a
  // quarter second (the host was stopped, or the program computed for
  // long), the two are set level again rather than letting the program's
  // waits rush to catch up.
  void time_advanced(emu::Machine& machine, const std::function<void()>& before_waiting);

  // Whether the machine's clock is so far ahead of the wall clock that the
  // next time_advanced waits (and calls `before_waiting` first): what the
  // PC shows now is for a moment still to come.
  bool ahead(const emu::Machine& machine);

  // The program found the keyboard empty (MachineHost::keyboard_empty).
  // `offer_key` gives it a key that came, if one did. When it polls
  // (PollingRule) and none came, `show` is called, the pacer waits until a
  // key comes or the screen changes by itself (the blink phase), at most a
  // frame when the program may be animating between its checks, moves the
  // machine's clock up to the wall clock, and calls `show` and `offer_key`
  // again.
  void keyboard_empty(emu::Machine& machine, bool repeated, const std::function<bool()>& offer_key,
                      const std::function<void()>& show);

  // The process stood still from wall time `since_us` until now (it was
  // suspended): the PC did too.
  void stood_still_since(uint64_t since_us);

  // Whether the pacer itself is moving the machine's clock: the hooks that
  // this calls are its own, and the host has nothing to do in them.
  bool catching_up() const { return catching_up_; }

  uint64_t wall_us() { return clock_.now_us(); }
  // Wall time given up so far by setting the clocks level, in microseconds:
  // the program's clock stood still for it.
  uint64_t given_up_us() const { return given_up_us_; }

 private:
  uint64_t due_wall_us(const emu::Machine& machine) const;
  void catch_up(emu::Machine& machine);

  WallClock& clock_;
  PollingRule polling_;
  bool started_ = false;
  uint64_t wall_origin_us_ = 0, virtual_origin_us_ = 0;
  bool catching_up_ = false;
  uint64_t given_up_us_ = 0;
};

}  // namespace pigmento::front
