#include "host/terminal/host.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "host/terminal/screen.h"

namespace pigmento::terminal {

namespace {

// The text mode's vertical retrace rate, and the adapter's blink: characters
// with bit 7 show for 16 frames and hide for 16.
constexpr uint64_t kFramePeriodUs = 1000000 / 70;
constexpr uint64_t kBlinkHalfPeriodFrames = 16;
// The program's clock runs ahead of the wall clock by at most this before
// the process sleeps; and when it falls behind by more than kMaxLagUs (the
// host was stopped, or the program computed for long), the two are set
// level again rather than letting the program's waits rush to catch up.
constexpr uint64_t kSleepThresholdUs = 1000;
constexpr uint64_t kMaxLagUs = 250000;
// Two keyboard checks closer than this in virtual time, with no key between
// them, are a polling loop even when the program did something else between.
constexpr uint64_t kPollingGapUs = 1000;
// Mouse changes older than this when the program reads the pointer again.
constexpr uint64_t kStalePointerUs = 300000;

void sleep_us(uint64_t us) {
  timespec ts{time_t(us / 1000000), long(us % 1000000) * 1000L};
  nanosleep(&ts, nullptr);
}

int ms_rounded_up(uint64_t us) { return int((us + 999) / 1000); }

}  // namespace

TerminalHost::TerminalHost(StdoutSink sink) : sink_(sink) {}

TerminalHost::TerminalHost(TerminalSession& session, InputDecoder& decoder, ColourDepth depth)
    : sink_(StdoutSink::kCollect), session_(&session), decoder_(&decoder), depth_(depth) {
  session.size(&columns_, &rows_);
}

uint64_t TerminalHost::wall_us() const {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void TerminalHost::start_clock(const emu::Machine& machine) {
  if (clock_started_) return;
  clock_started_ = true;
  wall_origin_us_ = wall_us();
  virtual_origin_us_ = machine.now_us();
}

uint64_t TerminalHost::due_wall_us(const emu::Machine& machine) const {
  return wall_origin_us_ + (machine.now_us() - virtual_origin_us_);
}

void TerminalHost::check_signals(emu::Machine& machine) {
  SignalFlags flags = TerminalSession::take_signals();
  if (flags.stop_signal != 0) {
    stop_signal_ = flags.stop_signal;
    throw emu::RunStopped{emu::RunStopped::Reason::Interrupted};
  }
  if (session_ == nullptr) return;
  if (flags.suspend || flags.continued) {
    uint64_t before = wall_us();
    if (flags.suspend)
      session_->suspend_process();
    else
      session_->take_again();
    wall_origin_us_ += wall_us() - before;  // the PC stood still meanwhile
    flags.resized = true;
  }
  if (flags.resized) {
    session_->size(&columns_, &rows_);
    have_shown_ = false;
    render(machine);
  }
}

void TerminalHost::queue(emu::Machine& machine, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kKey) {
    keys_.push_back(event.key);
    return;
  }
  if (event.kind == InputEvent::Kind::kModeReport) {  // the answer to the session's request
    session_->mode_reported(event.mode, event.mode_state);
    decoder_->set_alt_sends_escape(session_->alt_sends_escape());
    return;
  }
  const emu::Machine::AdapterView adapter = machine.adapter();
  const Placement at = place_screen(adapter.rows, columns_, rows_);
  int column = std::clamp(event.column - at.left, 0, kScreenColumns - 1);
  int row = std::clamp(event.line - at.top, 0, adapter.rows - 1);
  // The mouse driver's units: 8 to a text cell.
  pointer_.push_back({uint16_t(column * 8), uint16_t(row * 8), event.buttons, wall_us()});
}

void TerminalHost::take_input(emu::Machine& machine, int timeout_ms) {
  if (session_ == nullptr) {
    if (timeout_ms > 0) sleep_us(uint64_t(timeout_ms) * 1000);
    return;
  }
  uint64_t now_ms = wall_us() / 1000;
  int pending = decoder_->pending_ms(now_ms);
  if (pending >= 0 && (timeout_ms < 0 || pending < timeout_ms)) timeout_ms = pending;
  std::vector<InputEvent> events;
  if (session_->wait_input(timeout_ms)) {
    char buffer[4096];
    long n = session_->read_input(buffer, sizeof buffer);
    if (n <= 0) {  // the terminal went away
      stop_signal_ = SIGHUP;
      throw emu::RunStopped{emu::RunStopped::Reason::Interrupted};
    }
    events = decoder_->push(buffer, size_t(n), wall_us() / 1000);
  } else {
    events = decoder_->flush(wall_us() / 1000);
  }
  for (const InputEvent& e : events) queue(machine, e);
  check_signals(machine);
}

bool TerminalHost::offer_key(emu::Machine& machine) {
  if (keys_.empty()) return false;
  PcKey key = keys_.front();
  keys_.pop_front();
  if (key.ctrl_break)
    machine.press_ctrl_break();
  else
    machine.push_key(key.code);
  return true;
}

void TerminalHost::render(emu::Machine& machine) {
  if (session_ == nullptr || in_hook_ || !session_->taken()) return;  // not while waiting for the foreground
  bool blink_visible = true;
  const ScreenSource source = screen_of_machine(machine, &blink_visible);
  ScreenInputs& inputs = next_from_;
  take_screen_inputs(source, columns_, rows_, blink_visible, inputs);
  if (have_shown_ && inputs == shown_from_) return;
  // Only the cells that changed are built again, and only their rows
  // compared; a change of the palette, the border, the display start or the
  // size builds the whole frame.
  Frame& frame = next_frame_;
  std::string bytes;
  if (have_shown_ && changed_cells(shown_from_, inputs, &changed_)) {
    // The spare buffer is the frame shown before the last one: it differs
    // from the shown one only in the cells the last change touched.
    if (!spare_in_step_) frame = shown_;
    for (int cell : last_changed_) frame.cells[size_t(cell)] = shown_.cells[size_t(cell)];
    update_frame(source, blink_visible, changed_, frame, &changed_rows_);
    bytes = render_frame(shown_, frame, depth_, changed_rows_);
    // The terminal cells this change rewrote, for bringing the other buffer
    // up to date next time.
    last_changed_.clear();
    const Placement at = place_screen(source.rows, frame.width, frame.height);
    if (source.refresh)
      for (int cell : changed_) {
        const int row = cell / kScreenColumns, column = cell % kScreenColumns;
        if (row >= source.rows || at.top + row >= frame.height || at.left + column >= frame.width) continue;
        last_changed_.push_back((at.top + row) * frame.width + at.left + column);
      }
    spare_in_step_ = true;
  } else {
    frame = build_frame(source, columns_, rows_, blink_visible);
    bytes = render_frame(have_shown_ ? &shown_ : nullptr, frame, depth_);
    last_changed_.clear();
    spare_in_step_ = false;
  }
  std::swap(shown_from_, inputs);
  if (!bytes.empty()) {
    session_->write_all(bytes);
    screen_bytes_ += bytes.size();
    ++frames_sent_;
  }
  std::swap(shown_, frame);
  have_shown_ = true;
}

void TerminalHost::catch_up(emu::Machine& machine) {
  uint64_t target = virtual_origin_us_ + (wall_us() - wall_origin_us_);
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

void TerminalHost::time_advanced(emu::Machine& machine) {
  if (in_hook_) return;
  start_clock(machine);
  check_signals(machine);
  uint64_t due = due_wall_us(machine);
  uint64_t now = wall_us();
  // A wait ahead takes the input as it comes; only without one is it looked
  // at now.
  if (session_ != nullptr && !(due > now + kSleepThresholdUs)) {
    take_input(machine, 0);
    now = wall_us();
  }
  if (due > now + kSleepThresholdUs) {
    render(machine);  // the program waits: show what it drew
    while (now < due) {
      take_input(machine, ms_rounded_up(due - now));
      now = wall_us();
    }
  } else if (now > due + kMaxLagUs) {
    wall_origin_us_ += now - due;
  }
}

void TerminalHost::keyboard_empty(emu::Machine& machine, bool repeated) {
  if (in_hook_) return;
  start_clock(machine);
  check_signals(machine);
  if (session_ == nullptr) {
    // Command-line mode reads no keys; a program that waits for one would
    // wait for ever.
    if (repeated) {
      waited_for_input_ = true;
      throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
    }
    return;
  }
  take_input(machine, 0);
  if (offer_key(machine)) return;
  const uint64_t now = machine.now_us();
  bool polling = repeated || (last_empty_us_ != UINT64_MAX && now >= last_empty_us_ && now - last_empty_us_ < kPollingGapUs);
  last_empty_us_ = now;
  if (!polling) return;

  // The program waits for a key: show the screen, then sleep until a key
  // comes or something on the screen changes by itself (the blink phase),
  // at most one frame when the program may be animating between checks.
  render(machine);
  uint64_t wait_us = kFramePeriodUs;
  if (repeated) {
    uint64_t frames = machine.frames();
    uint64_t to_toggle = kBlinkHalfPeriodFrames - frames % kBlinkHalfPeriodFrames;
    wait_us = to_toggle * kFramePeriodUs;
  }
  take_input(machine, ms_rounded_up(wait_us));
  catch_up(machine);
  render(machine);
  offer_key(machine);
}

void TerminalHost::pointer_read(emu::Machine& machine) {
  if (in_hook_) return;
  start_clock(machine);
  check_signals(machine);
  if (session_ == nullptr) return;
  take_input(machine, 0);
  // Each read sees the next change, so that a click that came and went
  // between two reads is still seen pressed once. Changes the program did
  // not read for long (it was not looking at the mouse) are passed over:
  // only the latest state of those counts.
  const uint64_t now = wall_us();
  while (pointer_.size() > 1 && now - pointer_.front().at_us > kStalePointerUs) pointer_.pop_front();
  if (pointer_.empty()) return;
  PointerState p = pointer_.front();
  pointer_.pop_front();
  machine.set_pointer(p.x, p.y, p.buttons);
}

void TerminalHost::vertical_retrace(emu::Machine& machine) {
  if (in_hook_) return;
  start_clock(machine);
  check_signals(machine);
  render(machine);
}

void TerminalHost::default_palette_loaded(emu::Machine&) { default_palette_loaded_at_ = stdout_.size(); }

void TerminalHost::stdout_written(emu::Machine&, const uint8_t* data, size_t count) {
  stdout_.append(reinterpret_cast<const char*>(data), count);
  if (sink_ != StdoutSink::kPassThrough) return;
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(STDOUT_FILENO, data + done, count - done);
    if (n <= 0) break;
    done += size_t(n);
  }
}

ScreenSource screen_of_machine(const emu::Machine& machine, bool* blink_visible) {
  const emu::Machine::AdapterView a = machine.adapter();
  ScreenSource s;
  s.text_memory = machine.text_memory();
  s.palette = machine.palette_registers();
  s.dac = machine.dac();
  s.border = a.border;
  s.blink = a.blink;
  s.refresh = a.refresh;
  s.start_address = a.shown_start_address;
  s.rows = a.rows;
  // The shape the CRT controller draws; the BIOS data area keeps the one the
  // program asked for, which cursor emulation moves in taller cells.
  s.cursor_shape = uint16_t(a.cursor_start << 8 | a.cursor_end);
  s.char_height = a.char_height;
  auto [column, row] = machine.cursor();
  s.cursor_column = column;
  s.cursor_row = row;
  if (machine.pointer_visible()) {
    const emu::Machine::Pointer p = machine.pointer();
    s.pointer_column = p.x / 8;  // 8 driver units to a cell
    s.pointer_row = p.y / 8;
  }
  *blink_visible = (machine.frames() / kBlinkHalfPeriodFrames) % 2 == 0;
  return s;
}

Frame frame_of_machine(const emu::Machine& machine, int columns, int rows) {
  bool blink_visible = true;
  const ScreenSource source = screen_of_machine(machine, &blink_visible);
  return build_frame(source, columns, rows, blink_visible);
}

}  // namespace pigmento::terminal
