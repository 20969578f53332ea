#include "host/web/web_host.h"

#include "host/web/page.h"
#include "pc/emu/clock.h"

namespace pigmento::web {

namespace {

constexpr uint64_t kFramePeriodUs = 1000000 / emu::FramesPerSecond;
// Characters with the blink bit show for 16 frames and hide for 16.
constexpr uint64_t kBlinkHalfPeriodFrames = 16;
// The program's clock runs ahead of the browser's by at most this before the
// page sleeps; when it falls behind by more than kMaxLagUs (a hidden tab, a
// loaded machine), the two are set level again instead of the program's
// waits rushing to catch up.
constexpr uint64_t kSleepThresholdUs = 1000;
constexpr uint64_t kMaxLagUs = 250000;
// Mouse changes the program has not read for this long are passed over.
constexpr uint64_t kStalePointerUs = 300000;
// Keyboard checks in a row at one virtual instant that make a polling loop
// (the rule of the headless script feeder).
constexpr uint32_t kSameInstantAsksForSpin = 3;

bool blink_visible(const emu::Machine& machine) {
  return (machine.frames() / kBlinkHalfPeriodFrames) % 2 == 0;
}

}  // namespace

WebHost::WebHost(Mode mode, Clock clock, PageInput& input, MonitorRaster& raster)
    : mode_(mode), clock_(clock), input_(input), raster_(raster) {}

void WebHost::check_stop() const {
  if (input_.stop) throw emu::RunStopped{emu::RunStopped::Reason::Interrupted};
}

void WebHost::start_clock(const emu::Machine& machine) {
  if (clock_started_) return;
  clock_started_ = true;
  wall_origin_us_ = page_now_us();
  virtual_origin_us_ = machine.now_us();
}

void WebHost::present(const emu::Machine& machine) {
  const DirtyRect r = raster_.update(machine, blink_visible(machine));
  if (!r.empty()) page_present(raster_.pixels(), kPictureWidth, kPictureHeight, r.x, r.y, r.width, r.height);
}

bool WebHost::is_polling(const emu::Machine& machine, bool repeated) {
  const uint64_t now = machine.now_us();
  same_instant_asks_ = asked_before_ && now == last_ask_us_ ? same_instant_asks_ + 1 : 0;
  asked_before_ = true;
  last_ask_us_ = now;
  return repeated || same_instant_asks_ >= kSameInstantAsksForSpin;
}

bool WebHost::offer_key(emu::Machine& machine) {
  if (input_.keys.empty() || !machine.keyboard_buffer_empty()) return false;
  const PageInput::Key key = input_.keys.front();
  input_.keys.pop_front();
  if (key.ctrl_break) machine.press_ctrl_break();
  else machine.push_key(key.code);
  ++keys_taken_;
  last_key_us_ = machine.now_us();
  return true;
}

void WebHost::catch_up(emu::Machine& machine) {
  const uint64_t target = virtual_origin_us_ + (page_now_us() - wall_origin_us_);
  if (target <= machine.now_us()) return;
  in_hook_ = true;
  try {
    machine.advance_to(target);
  } catch (...) {
    in_hook_ = false;
    throw;
  }
  in_hook_ = false;
}

void WebHost::stepped_keyboard(emu::Machine& machine, bool idle) {
  for (;;) {
    check_stop();
    if (machine.now_us() < gate_us_) {
      if (!idle) return;  // the program goes on; time moves by its own waits
      machine.advance_to(gate_us_);
    }
    if (offer_key(machine)) {
      gate_us_ = machine.now_us();
      return;
    }
    present(machine);
    blocked_ = true;
    page_sleep(-1);
    blocked_ = false;
  }
}

void WebHost::keyboard_empty(emu::Machine& machine, bool repeated) {
  if (in_hook_) return;
  check_stop();
  const bool polling = is_polling(machine, repeated);
  if (mode_ == Mode::CommandLine) {
    // Command-line mode reads no keys; a program that waits for one would
    // wait for ever.
    if (repeated) {
      waited_for_input_ = true;
      throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
    }
    return;
  }
  if (clock_ == Clock::Stepped) {
    stepped_keyboard(machine, polling);
    last_ask_us_ = machine.now_us();
    return;
  }
  start_clock(machine);
  if (offer_key(machine) || !polling) return;
  // The program waits for a key: show the screen, then sleep until a key
  // comes or the blink phase turns, at most a frame when the program may
  // be animating between checks.
  present(machine);
  uint64_t wait_us = kFramePeriodUs;
  if (repeated) wait_us = (kBlinkHalfPeriodFrames - machine.frames() % kBlinkHalfPeriodFrames) * kFramePeriodUs;
  if (input_.keys.empty()) page_sleep(double(wait_us) / 1000.0);
  check_stop();
  catch_up(machine);
  present(machine);
  offer_key(machine);
  last_ask_us_ = machine.now_us();
}

void WebHost::pointer_read(emu::Machine& machine) {
  if (in_hook_) return;
  check_stop();
  // Each read sees the next change, so that a click that came and went
  // between two reads is still seen pressed once. Changes the program did
  // not read for long are passed over: only the latest of those counts.
  const uint64_t now = page_now_us();
  auto& queue = input_.pointer;
  while (queue.size() > 1 && now - queue.front().at_us > kStalePointerUs) queue.pop_front();
  if (queue.empty()) return;
  const PageInput::Pointer p = queue.front();
  queue.pop_front();
  machine.set_pointer(p.x, p.y, p.buttons);
}

void WebHost::sleep_until_due(emu::Machine& machine) {
  start_clock(machine);
  const uint64_t due = wall_origin_us_ + (machine.now_us() - virtual_origin_us_);
  uint64_t now = page_now_us();
  if (due > now + kSleepThresholdUs) {
    present(machine);  // the program waits: show what it drew
    while (now + kSleepThresholdUs < due) {
      page_sleep(double(due - now) / 1000.0);
      check_stop();
      now = page_now_us();
    }
  } else if (now > due + kMaxLagUs) {
    wall_origin_us_ += now - due;
    rebased_us_ += now - due;
  }
}

void WebHost::time_advanced(emu::Machine& machine) {
  if (in_hook_) return;
  check_stop();
  if (clock_ == Clock::Stepped) return;  // time jumps as the program waits
  sleep_until_due(machine);
}

void WebHost::vertical_retrace(emu::Machine& machine) {
  if (in_hook_ || clock_ == Clock::Stepped) return;
  check_stop();
  present(machine);
}

void WebHost::stdout_written(emu::Machine&, const uint8_t* data, size_t count) {
  stdout_.append(reinterpret_cast<const char*>(data), count);
  page_stdout(data, count);
}

}  // namespace pigmento::web
