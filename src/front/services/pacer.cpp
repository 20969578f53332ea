/*
 * Relates the two clocks by a pair of origins read together: a machine moment is due at the wall
 * origin plus the virtual time passed since. Moving the wall origin later forgives lost time
 * without touching the machine's clock. A machine that is ahead waits; one whose program polls the
 * keyboard is moved forward after the wait.
 */
#include "front/services/pacer.h"

#include <chrono>
#include <thread>

#include "pc/emu/clock.h"

namespace pigmento::front {

namespace {

// How far the program's clock may run ahead of the wall clock before the
// process sleeps, and fall behind before the two are set level.
constexpr uint64_t kSleepThresholdUs = 1000;
constexpr uint64_t kMaxLagUs = 250000;

}  // namespace

uint64_t SteadyClock::now_us() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void SteadyClock::wait_us(uint64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void Pacer::start(const emu::Machine& machine) {
  if (started_) return;
  started_ = true;
  wall_origin_us_ = clock_.now_us();
  virtual_origin_us_ = machine.now_us();
}

uint64_t Pacer::due_wall_us(const emu::Machine& machine) const {
  return wall_origin_us_ + (machine.now_us() - virtual_origin_us_);
}

bool Pacer::ahead(const emu::Machine& machine) {
  return started_ && due_wall_us(machine) > clock_.now_us() + kSleepThresholdUs;
}

void Pacer::time_advanced(emu::Machine& machine, const std::function<void()>& before_waiting) {
  start(machine);
  const uint64_t due = due_wall_us(machine);
  uint64_t now = clock_.now_us();
  if (due <= now + kSleepThresholdUs) {
    clock_.wait_us(0);
    // Read again, since looking for input may itself have taken time.
    now = clock_.now_us();
    if (now > due + kMaxLagUs) {
      // With due at 1,000,000 and now at 1,300,000, the lag of 300,000 is over the limit; the
      // origin moves by that much and the machine is exactly on time.
      wall_origin_us_ += now - due;
      given_up_us_ += now - due;
    }
    return;
  }
  before_waiting();
  // A wait may end early on input, so it is repeated until the full delay has passed.
  while (now < due) {
    clock_.wait_us(due - now);
    now = clock_.now_us();
  }
}

void Pacer::keyboard_empty(emu::Machine& machine, bool repeated, const std::function<bool()>& offer_key,
                           const std::function<void()>& show) {
  start(machine);
  const bool polling = polling_.asks(machine.now_us(), repeated);
  clock_.wait_us(0);
  if (!offer_key() && polling) {
    show();
    const uint64_t wait_us =
        repeated ? emu::frames_to_blink_change(machine.frames()) * emu::FramePeriodUs : emu::FramePeriodUs;
    clock_.wait_us(wait_us);
    catch_up(machine);
    show();
    offer_key();
  }
  // Recorded after any catching up, so the next ask is compared with the clock as the program will
  // find it.
  polling_.answered(machine.now_us());
}

void Pacer::stood_still_since(uint64_t since_us) { wall_origin_us_ += clock_.now_us() - since_us; }

void Pacer::catch_up(emu::Machine& machine) {
  const uint64_t target = virtual_origin_us_ + (clock_.now_us() - wall_origin_us_);
  if (target <= machine.now_us()) return;
  catching_up_ = true;
  try {
    machine.advance_to(target);
  } catch (...) {
    // Cleared on an exception too, or the host would go on taking later hooks for the pacer's own.
    catching_up_ = false;
    throw;
  }
  catching_up_ = false;
}

}  // namespace pigmento::front
