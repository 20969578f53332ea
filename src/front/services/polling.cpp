#include "front/services/polling.h"

namespace pigmento::front {

bool PollingRule::asks(uint64_t now_us, bool repeated) {
  same_instant_asks_ = asked_before_ && now_us == last_answered_us_ ? same_instant_asks_ + 1 : 0;
  asked_before_ = true;
  return repeated || same_instant_asks_ >= kSameInstantAsks;
}

void PollingRule::answered(uint64_t now_us) { last_answered_us_ = now_us; }

}  // namespace pigmento::front
