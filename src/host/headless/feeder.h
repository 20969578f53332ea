// The script feeder: the machine host that offers the script's events to the
// program when it asks for input, jumps virtual time over waits while the
// program polls, and stops the run when the script is used up or the time
// limit is reached.
//
// Events go one at a time, in order:
// - a keystroke goes into the keyboard buffer when the program checks or
//   reads the keyboard and finds it empty;
// - `wait MS` makes the next event due MS after the one before it was
//   offered; while the program merely polls (front/services/polling.h), virtual time
//   jumps to when the event is due instead of spinning;
// - a click, hold or move is applied at the program's next pointer read; the
//   buttons stay held for that many reads and read as released at the next,
//   and only then does the next event come;
// - a pointer event is dropped when the program polls the keyboard
//   without reading the pointer (twice in a row with nothing between, or
//   three times with other calls between): it would never be taken;
// - with the script used up (and no button held), the next keyboard check
//   that finds the buffer empty stops the run as "waiting", after any
//   trailing wait has passed;
// - the run stops at the first vertical retrace or step of time that reaches
//   the time limit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "front/services/polling.h"
#include "host/headless/script.h"
#include "pc/emu/machine.h"

namespace pigmento::headless {

class ScriptFeeder : public emu::MachineHost {
 public:
  using StdoutSink = std::function<void(const uint8_t*, size_t)>;
  // `events` must outlive the feeder.
  ScriptFeeder(const std::vector<Event>& events, uint64_t max_ms, StdoutSink on_stdout = {});

  // Events offered (or dropped) so far.
  size_t events_used() const { return next_; }

  void keyboard_empty(emu::Machine& m, bool repeated) override;
  void pointer_read(emu::Machine& m) override;
  void time_advanced(emu::Machine& m) override;
  void vertical_retrace(emu::Machine& m) override;
  void stdout_written(emu::Machine& m, const uint8_t* data, size_t count) override;

 private:
  void release(emu::Machine& m);
  void consume(uint64_t now_us);
  void take_waits(uint64_t now_us);

  const std::vector<Event>& events_;
  size_t next_ = 0;
  uint64_t due_us_ = 0;
  uint64_t limit_us_;
  StdoutSink on_stdout_;
  front::PollingRule polling_;
  bool pointer_read_since_ask_ = false;
  uint32_t checks_without_pointer_ = 0;
  bool holding_ = false;
  uint32_t reads_left_ = 0;
  uint16_t x_ = 0, y_ = 0;
};

}  // namespace pigmento::headless
