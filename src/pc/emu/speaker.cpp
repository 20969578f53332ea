#include "pc/emu/speaker.h"

namespace emu {

void Speaker::control(uint8_t value, uint64_t now) {
  if ((value >> 6) != 2) return;  // another channel
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) return;  // counter latch: nothing to record
  access_ = access;
  high_next_ = access == 2;
  (void)now;
}

void Speaker::counter(uint8_t value, uint64_t now) {
  uint32_t divisor = divisor_;
  if (access_ == 1) {
    divisor = value;
  } else if (access_ == 2) {
    divisor = uint32_t(value) << 8;
  } else if (!high_next_) {
    low_ = value;
    high_next_ = true;
    return;
  } else {
    divisor = uint32_t(value) << 8 | low_;
    high_next_ = false;
  }
  // A new count starts a new tone, also at the same pitch.
  if (sounding()) end(now);
  divisor_ = divisor;
  if (sounding()) begin(now);
}

void Speaker::gate(uint8_t value, uint64_t now) {
  const bool was = sounding();
  gate_ = value;
  if (was && !sounding()) end(now);
  if (!was && sounding()) begin(now);
}

uint8_t Speaker::gate_value() {
  refresh_toggle_ ^= 0x10;
  return uint8_t((gate_ & 0x0F) | refresh_toggle_ | (sounding() ? 0x20 : 0));
}

void Speaker::begin(uint64_t now) { tone_start_ = now; }

void Speaker::end(uint64_t now) {
  // A tone that lasted no virtual time was never heard.
  if (now > tone_start_) finished_.push_back(Tone{hz(), tone_start_, now - tone_start_});
}

std::optional<Tone> Speaker::sounding_tone(uint64_t now) const {
  if (!sounding()) return std::nullopt;
  return Tone{hz(), tone_start_, now - tone_start_};
}

std::vector<Tone> Speaker::tones(uint64_t now) const {
  std::vector<Tone> all = finished_;
  if (sounding() && now > tone_start_) all.push_back(Tone{hz(), tone_start_, now - tone_start_});
  return all;
}

}  // namespace emu
