#include "host/terminal/host.h"

#include <csignal>
#include <vector>

#include "host/terminal/stop_signal.h"

namespace pigmento::terminal {

namespace {

int ms_rounded_up(uint64_t us) { return int((us + 999) / 1000); }

}  // namespace

TerminalHost::TerminalHost(emu::Machine& machine, TerminalSession& session, InputDecoder& decoder,
                           ColourDepth depth, bool has_title, const ChartLook& look)
    : machine_(machine), session_(session), decoder_(decoder), presenter_(session, depth, has_title, look) {}

void TerminalHost::InputWait::wait_us(uint64_t us) { host_.take_input(ms_rounded_up(us)); }

bool TerminalHost::hook_passed_over(emu::Machine& machine) {
  if (pacer_.catching_up()) return true;
  pacer_.start(machine);
  check_signals();
  return false;
}

void TerminalHost::check_signals() {
  SignalFlags flags = take_signals_or_stop();
  if (flags.suspend || flags.continued) {
    const uint64_t before = pacer_.wall_us();
    if (flags.suspend)
      session_.suspend_process();
    else
      session_.take_again();
    pacer_.stood_still_since(before);
    flags.resized = true;
  }
  if (flags.resized) {
    presenter_.resized();
    show();
  }
}

void TerminalHost::queue(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kKey: input_.add_key(event.key); break;
    case InputEvent::Kind::kWheel: presenter_.wheel(event.notches); break;
    case InputEvent::Kind::kScroll: presenter_.scroll(event.scroll); break;
    case InputEvent::Kind::kModeReport:  // the answer to the session's request
      session_.mode_reported(event.mode, event.mode_state);
      decoder_.set_alt_sends_escape(session_.alt_sends_escape());
      break;
    case InputEvent::Kind::kMouse: {
      if (!presenter_.shows_screen()) break;  // nothing of the screen is shown
      if (presenter_.on_scroll_bar(event.column) && event.buttons != 0) {
        presenter_.scroll_bar_pressed(event.line);  // the margin's bar, no cell of the screen
        break;
      }
      const auto [column, row] = presenter_.cell_under(machine_, event.column, event.line);
      input_.add_pointer(column, row, event.buttons, machine_.now_us());
      break;
    }
  }
}

void TerminalHost::take_input(int timeout_ms) {
  const uint64_t now_ms = pacer_.wall_us() / 1000;
  const int pending = decoder_.pending_ms(now_ms);
  if (pending >= 0 && (timeout_ms < 0 || pending < timeout_ms)) timeout_ms = pending;
  std::vector<InputEvent> events;
  if (session_.wait_input(timeout_ms)) {
    char buffer[4096];
    const long n = session_.read_input(buffer, sizeof buffer);
    if (n <= 0) throw emu::RunStopped{emu::RunStopped::Reason::Interrupted, SIGHUP};  // the terminal went away
    events = decoder_.push(buffer, size_t(n), pacer_.wall_us() / 1000);
  } else {
    events = decoder_.flush(pacer_.wall_us() / 1000);
  }
  for (const InputEvent& e : events) queue(e);
  check_signals();
}

void TerminalHost::input_taken() {
  // The view learns of a key or click when the program gets it, with what
  // the screen shows then (keys typed ahead are taken one by one): what
  // changes from then on is the answer.
  show();
  presenter_.input_given(machine_);
}

void TerminalHost::show() {
  if (pacer_.catching_up()) return;
  retrace_unshown_ = false;
  presenter_.show(machine_);
}

void TerminalHost::time_advanced(emu::Machine& machine) {
  if (hook_passed_over(machine)) return;
  pacer_.time_advanced(machine, [this] { show(); });  // the program waits: show what it drew
  if (retrace_unshown_) show();
}

void TerminalHost::keyboard_empty(emu::Machine& machine, bool repeated) {
  if (hook_passed_over(machine)) return;
  const auto offer = [this, &machine] {
    if (!input_.offer_key(machine)) return false;
    input_taken();
    return true;
  };
  pacer_.keyboard_empty(machine, repeated, offer, [this] { show(); });
}

void TerminalHost::pointer_read(emu::Machine& machine) {
  if (hook_passed_over(machine)) return;
  take_input(0);
  if (input_.offer_pointer(machine)) input_taken();
}

void TerminalHost::vertical_retrace(emu::Machine& machine) {
  if (hook_passed_over(machine)) return;
  // A retrace that the wall clock has not reached yet (the program's wait
  // moves the clock over several at once) is shown by the wait that
  // follows, at its end of the same move of the clock: nothing the program
  // does comes between.
  if (pacer_.ahead(machine)) {
    retrace_unshown_ = true;
    return;
  }
  show();
}

void TerminalHost::stdout_written(emu::Machine&, const uint8_t* data, size_t count) { output_.written(data, count); }

void TerminalHost::default_palette_loaded(emu::Machine&) { output_.default_palette_loaded(); }

}  // namespace pigmento::terminal
