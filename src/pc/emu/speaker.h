// The PC speaker: channel 2 of the programmable interval timer (control
// port 43h, counter port 42h) and the speaker gate at port 61h (bit 0 timer
// 2 gate, bit 1 speaker data). The speaker sounds while both gate bits are
// set; each sounding stretch at one counter load is recorded as a Tone.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/emu/machine.h"

namespace emu {

inline constexpr uint16_t PortPitCounter2 = 0x42;
inline constexpr uint16_t PortPitControl = 0x43;
inline constexpr uint16_t PortSpeakerGate = 0x61;
inline constexpr uint32_t PitHz = 1193182;

class Speaker {
 public:
  void control(uint8_t value, uint64_t now);
  void counter(uint8_t value, uint64_t now);
  void gate(uint8_t value, uint64_t now);
  uint8_t gate_value();  // port 61h as read: bit 4 toggles with every read (refresh)
  uint8_t gate_bits() const { return gate_; }

  bool sounding() const { return (gate_ & 0x03) == 0x03; }
  uint32_t hz() const { return PitHz / (divisor_ == 0 ? 65536u : divisor_); }
  std::vector<Tone> tones(uint64_t now) const;
  // For a host that follows the speaker as it goes: the tones finished so
  // far, one of them, and the one sounding now (its duration so far).
  size_t finished_count() const { return finished_.size(); }
  const Tone& finished(size_t i) const { return finished_[i]; }
  std::optional<Tone> sounding_tone(uint64_t now) const;

 private:
  void begin(uint64_t now);
  void end(uint64_t now);

  // The BIOS left channel 2 at its beep tone (896 Hz) after the power-on beep.
  uint32_t divisor_ = 1331;
  uint8_t access_ = 3;       // 1 low byte, 2 high byte, 3 low then high
  bool high_next_ = false;
  uint8_t low_ = 0;
  uint8_t gate_ = 0;
  uint8_t refresh_toggle_ = 0;
  uint64_t tone_start_ = 0;
  std::vector<Tone> finished_;
};

}  // namespace emu
