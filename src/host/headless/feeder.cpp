#include "host/headless/feeder.h"

namespace pigmento::headless {

ScriptFeeder::ScriptFeeder(const std::vector<Event>& events, uint64_t max_ms, StdoutSink on_stdout)
    : events_(events),
      limit_us_(max_ms > UINT64_MAX / 1000 ? UINT64_MAX : max_ms * 1000),
      on_stdout_(std::move(on_stdout)) {
  take_waits(0);
}

void ScriptFeeder::keyboard_empty(emu::Machine& m, bool repeated) {
  // A program that polls the keyboard with no virtual time passing is
  // idle: time jumps to the next event.
  const bool idle = polling_.asks(m.now_us(), repeated);
  // A program that spins on the keyboard without reading the pointer does
  // not look at the mouse now. One that polls the keyboard in a loop that
  // takes time (the intro) will reach a pointer read later: its click waits.
  checks_without_pointer_ = pointer_read_since_ask_ ? 1 : checks_without_pointer_ + 1;
  pointer_read_since_ask_ = false;
  const bool ignores_pointer = checks_without_pointer_ > 1 && idle;

  for (;;) {
    if (holding_) {
      // A click or hold is one event with its release: nothing else comes
      // before the program has read the buttons released, unless it has
      // stopped reading the pointer.
      if (ignores_pointer) {
        release(m);
        continue;
      }
      break;
    }
    if (!front::reach_due_time(m, due_us_, idle, limit_us_)) break;
    if (next_ == events_.size()) throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
    const Event& e = events_[next_];
    if (e.kind == Event::Kind::Pointer) {
      if (ignores_pointer || !m.mouse_installed()) {
        // The program will not read the pointer (or there is no mouse
        // driver to read it through): the event would stall the script, so
        // it is dropped.
        consume(m.now_us());
        continue;
      }
      break;  // the program's next pointer read takes it
    }
    if (!m.keyboard_buffer_empty()) break;
    if (e.kind == Event::Kind::CtrlBreak) m.press_ctrl_break();
    else m.push_key(e.key);
    consume(m.now_us());
    break;
  }
  polling_.answered(m.now_us());
}

void ScriptFeeder::pointer_read(emu::Machine& m) {
  pointer_read_since_ask_ = true;
  if (holding_) {
    if (reads_left_ == 0) release(m);
    else --reads_left_;
    return;
  }
  if (next_ < events_.size() && events_[next_].kind == Event::Kind::Pointer && m.now_us() >= due_us_) {
    const Event& e = events_[next_];
    x_ = e.x;
    y_ = e.y;
    m.set_pointer(e.x, e.y, e.buttons);
    if (e.buttons != 0) {
      holding_ = true;
      reads_left_ = e.polls - 1;  // this read is the first
    }
    consume(m.now_us());
  }
}

void ScriptFeeder::time_advanced(emu::Machine& m) {
  if (m.now_us() >= limit_us_) throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
}

// Within a long wait of the program, the limit stops it at a frame.
void ScriptFeeder::vertical_retrace(emu::Machine& m) { time_advanced(m); }

void ScriptFeeder::stdout_written(emu::Machine&, const uint8_t* data, size_t count) {
  if (on_stdout_) on_stdout_(data, count);
}

void ScriptFeeder::release(emu::Machine& m) {
  m.set_pointer(x_, y_, 0);
  holding_ = false;
}

// The event at next_ has been offered; the waits after it start now.
void ScriptFeeder::consume(uint64_t now_us) {
  ++next_;
  take_waits(now_us);
}

void ScriptFeeder::take_waits(uint64_t now_us) {
  due_us_ = now_us;
  while (next_ < events_.size() && events_[next_].kind == Event::Kind::Wait) {
    const uint64_t ms = events_[next_].ms;
    due_us_ = ms > (UINT64_MAX - due_us_) / 1000 ? UINT64_MAX : due_us_ + ms * 1000;
    ++next_;
  }
}

}  // namespace pigmento::headless
