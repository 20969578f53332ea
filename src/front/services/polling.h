// Whether the program, finding the keyboard buffer empty, is polling it (it
// will do nothing but ask again until a key comes), so that a host may move
// time on or sleep instead of letting it spin. One rule for every host: the
// script feeder jumps virtual time, the wall-clock pacer sleeps.
//
// It polls when it asks again with nothing between (the machine says
// `repeated`), or asks again and again at one virtual instant with other
// calls between (the selection loop reads the mouse between its checks).
// Two asks at one instant are no poll: the intro's last check and the
// selection loop's first one come with nothing between that takes time.
#pragma once

#include <cstdint>

#include "pc/emu/machine.h"

namespace pigmento::front {

class PollingRule {
 public:
  // The program found the keyboard empty at virtual time now_us; whether it
  // polls.
  bool asks(uint64_t now_us, bool repeated);
  // The host is done with the ask; the virtual clock stands at now_us (the
  // host may have moved it). The next ask at that instant is one more at it.
  void answered(uint64_t now_us);

 private:
  // Asks in a row at one instant after the first; this many mean a poll.
  static constexpr uint32_t kSameInstantAsks = 3;
  bool asked_before_ = false;
  uint64_t last_answered_us_ = 0;
  uint32_t same_instant_asks_ = 0;
};

// Virtual time at a keyboard ask of a host whose next input is due at
// `due_us` (the script's next event, the gate a test opens): true when the
// input may come now, at or past its time. A program that only polls has
// its time jump there, no further than `limit_us`, where the run stops as
// timed out (emu::RunStopped); one that goes on keeps to its own time.
bool reach_due_time(emu::Machine& machine, uint64_t due_us, bool polling, uint64_t limit_us = UINT64_MAX);

}  // namespace pigmento::front
