#include "host/web/web_host.h"

#include "host/web/page.h"

namespace pigmento::web {

namespace {

// The page asked for another run: this one ends at the
// program's next call into the host.
void stop_if_asked(const PageInput& input) {
  if (input.stop) throw emu::RunStopped{emu::RunStopped::Reason::Interrupted};
}

}  // namespace

uint64_t BrowserClock::now_us() { return page_now_us(); }

// The page's events run only while the program sleeps, and each wakes it:
// input that came is seen as the sleep ends. A key still queued is no
// reason not to sleep (the program may be in a wait of its own, which the
// pacer then finishes): coming back at once for it would spin until the
// wait was over, with the page's input held up meanwhile.
void BrowserClock::wait_us(uint64_t us) {
  stop_if_asked(input_);
  if (us == 0) return;
  page_sleep(double(us) / 1000.0);
  stop_if_asked(input_);
}

WebHost::WebHost(Mode mode, Clock clock, PageInput& input, MonitorRaster& raster)
    : mode_(mode), clock_(clock), input_(input), raster_(raster), browser_clock_(input), pacer_(browser_clock_) {}

void WebHost::check_stop() const { stop_if_asked(input_); }

void WebHost::present(const emu::Machine& machine) {
  speaker_.update(machine);
  const DirtyRect r = raster_.update(machine);
  if (!r.empty()) page_present(raster_.pixels(), kPictureWidth, kPictureHeight, r.x, r.y, r.width, r.height);
}

void WebHost::finish(const emu::Machine& machine) {
  present(machine);
  speaker_.finish(machine);
}

bool WebHost::offer_key(emu::Machine& machine) {
  if (!machine.keyboard_buffer_empty() || !input_.queue.offer_key(machine)) return false;
  ++keys_taken_;
  last_key_us_ = machine.now_us();
  return true;
}

void WebHost::stepped_keyboard(emu::Machine& machine, bool repeated) {
  const bool polling = polling_.asks(machine.now_us(), repeated);
  for (;;) {
    check_stop();
    if (!front::reach_due_time(machine, gate_us_, polling)) break;
    if (offer_key(machine)) {
      gate_us_ = machine.now_us();
      break;
    }
    present(machine);
    blocked_ = true;
    page_sleep(-1);
    blocked_ = false;
  }
  polling_.answered(machine.now_us());
}

void WebHost::keyboard_empty(emu::Machine& machine, bool repeated) {
  if (pacer_.catching_up()) return;
  check_stop();
  if (mode_ == Mode::CommandLine) {
    // Command-line mode reads no keys; a program that waits for one would
    // wait for ever.
    if (repeated) throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
    return;
  }
  if (clock_ == Clock::Stepped) {
    stepped_keyboard(machine, repeated);
    return;
  }
  pacer_.keyboard_empty(machine, repeated, [&] { return offer_key(machine); }, [&] { present(machine); });
}

void WebHost::pointer_read(emu::Machine& machine) {
  if (pacer_.catching_up()) return;
  check_stop();
  input_.queue.offer_pointer(machine);
}

void WebHost::time_advanced(emu::Machine& machine) {
  if (pacer_.catching_up()) return;
  check_stop();
  speaker_.update(machine);
  if (clock_ == Clock::Stepped) return;  // time jumps as the program waits
  pacer_.time_advanced(machine, [&] { present(machine); });
}

void WebHost::vertical_retrace(emu::Machine& machine) {
  if (pacer_.catching_up() || clock_ == Clock::Stepped) return;
  check_stop();
  present(machine);
}

void WebHost::stdout_written(emu::Machine&, const uint8_t* data, size_t count) {
  stdout_.append(reinterpret_cast<const char*>(data), count);
  page_stdout(data, count);
}

}  // namespace pigmento::web
