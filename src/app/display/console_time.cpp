// The console layer's time, speaker and random numbers: waits through the
// system BIOS, tones through PIT channel 2 and the speaker gate, the time of
// day from DOS, and a 32-bit linear congruential generator.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// The programmable interval timer and the speaker gate.
constexpr uint16_t PitChannel2 = 0x42;
constexpr uint16_t PitControl = 0x43;
constexpr uint8_t Channel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr uint16_t SpeakerGatePort = 0x61;
constexpr uint8_t SpeakerGateBits = 0x03;     // bit 0 timer 2 gate, bit 1 speaker data
constexpr uint32_t PitHz = 1193182;
constexpr uint16_t LowestTone = 19;           // below it the divisor leaves 16 bits

// The generator: seed x 134775813 + 1 modulo 2^32.
constexpr uint32_t RandomMultiplier = 134775813u;

}  // namespace

void wait_ms(uint16_t ms) {
  if (ms == 0) return;
  const uint32_t us = uint32_t(ms) * 1000u;
  pc::Regs r;
  r.ax = 0x8600;  // INT 15h AH=86h: wait CX:DX microseconds
  r.cx = uint16_t(us >> 16);
  r.dx = uint16_t(us);
  pc::interrupt(pc::Vector::SystemServices, r);
}

void start_tone(uint16_t hz) {
  if (hz < LowestTone) return;
  const uint16_t divisor = uint16_t(PitHz / hz);
  pc::port_out(PitControl, Channel2SquareWave);
  pc::port_out(PitChannel2, uint8_t(divisor));
  pc::port_out(PitChannel2, uint8_t(divisor >> 8));
  pc::port_out(SpeakerGatePort, uint8_t(pc::port_in(SpeakerGatePort) | SpeakerGateBits));
}

void stop_tone() {
  pc::port_out(SpeakerGatePort, uint8_t(pc::port_in(SpeakerGatePort) & ~SpeakerGateBits));
}

TimeOfDay time_of_day() {
  pc::Regs r;
  r.ax = 0x2C00;  // INT 21h AH=2Ch: CH hour, CL minute, DH second, DL hundredths
  pc::interrupt(pc::Vector::Dos, r);
  TimeOfDay t;
  t.hour = r.ch();
  t.minute = r.cl();
  t.second = r.dh();
  t.hundredths = r.dl();
  return t;
}

void seed_random_from_clock() {
  const TimeOfDay t = time_of_day();
  console_state.random_seed =
      ((uint32_t(t.hour) * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
}

uint16_t random_below(uint16_t n) {
  console_state.random_seed = console_state.random_seed * RandomMultiplier + 1u;
  if (n == 0) return 0;
  // The high half of the seed, scaled to 0..n-1 (its low bits cycle too fast).
  return uint16_t(((console_state.random_seed >> 16) * uint32_t(n)) >> 16);
}

}  // namespace app
