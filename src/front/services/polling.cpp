/*
 * Counts keyboard asks at an unchanged virtual time to recognise polling, and moves a polling
 * program's clock toward its next input.
 */
#include "front/services/polling.h"

namespace pigmento::front {

bool PollingRule::asks(uint64_t now_us, bool repeated) {
  // With the clock staying at 500, asks count 0, 1, 2, 3, so the fourth is a poll; any movement
  // restarts at 0.
  same_instant_asks_ = asked_before_ && now_us == last_answered_us_ ? same_instant_asks_ + 1 : 0;
  asked_before_ = true;
  return repeated || same_instant_asks_ >= kSameInstantAsks;
}

void PollingRule::answered(uint64_t now_us) { last_answered_us_ = now_us; }

bool reach_due_time(emu::Machine& machine, uint64_t due_us, bool polling, uint64_t limit_us) {
  if (machine.now_us() >= due_us) return true;
  if (!polling) return false;  // the program goes on; time moves by its own waits
  const uint64_t to_us = due_us < limit_us ? due_us : limit_us;
  if (to_us > machine.now_us()) machine.advance_to(to_us);
  if (machine.now_us() >= limit_us) throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
  return true;
}

}  // namespace pigmento::front
