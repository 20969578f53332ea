// The headless host: options, the script feeder on the machine's hooks, and
// the run of the program from start to report.
#include "host/headless/headless.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/startup/program.h"
#include "host/headless/cp437.h"
#include "host/headless/session.h"
#include "pc/emu/machine_file.h"

namespace pigmento::headless {

namespace {

constexpr uint64_t kMaxMaxMs = 1000ull * 1000 * 1000 * 1000;  // 31 years of virtual time

bool takes_value(const std::string& option) {
  return option == "--machine" || option == "--input" || option == "--keys" ||
         option == "--report" || option == "--screenshot" || option == "--max-ms";
}

// Offers the script's events to the program, one at a time, when it asks for
// input, and stops the run when the script is used up or time runs out.
class ScriptFeeder : public emu::MachineHost {
 public:
  ScriptFeeder(const RunInput& input)
      : events_(input.events), limit_us_(input.max_ms * 1000), on_stdout_(input.on_stdout) {
    take_waits(0);
  }

  size_t events_used() const { return next_; }

  void keyboard_empty(emu::Machine& m, bool repeated) override {
    const uint64_t now = m.now_us();
    // The program asks again and nothing at all happened since it last
    // asked: it is spinning on input just as when the machine says so.
    const bool idle = repeated || (asked_before_ && now == last_ask_us_ && !pointer_read_since_ask_);
    const bool pointer_seen = pointer_read_since_ask_;
    asked_before_ = true;
    last_ask_us_ = now;
    pointer_read_since_ask_ = false;

    for (;;) {
      if (m.now_us() < due_us_) {
        if (!idle) return;  // the program goes on; time moves by its own waits
        jump(m, due_us_);
      }
      if (next_ == events_.size()) {
        // A hold still running is part of the script while the program reads
        // the pointer.
        if (holding_ && (pointer_seen || !repeated)) return;
        throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
      }
      const Event& e = events_[next_];
      if (e.kind == Event::Kind::Pointer) {
        if (repeated && !pointer_seen) {
          // The program polls only the keyboard: it will not read the
          // pointer, so this event would stall the script. It is dropped.
          if (holding_) release(m);
          consume(m.now_us());
          continue;
        }
        return;  // the program's next pointer read takes it
      }
      if (!m.keyboard_buffer_empty()) return;
      if (e.kind == Event::Kind::CtrlBreak) m.press_ctrl_break();
      else m.push_key(e.key);
      consume(m.now_us());
      return;
    }
  }

  void pointer_read(emu::Machine& m) override {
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

  void time_advanced(emu::Machine& m) override {
    if (m.now_us() >= limit_us_) throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
  }

  void stdout_written(emu::Machine&, const uint8_t* data, size_t count) override {
    if (on_stdout_) on_stdout_(data, count);
  }

 private:
  void jump(emu::Machine& m, uint64_t to_us) {
    if (to_us > limit_us_) to_us = limit_us_;
    if (to_us > m.now_us()) m.advance_to(to_us);
    if (m.now_us() >= limit_us_) throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
  }

  void release(emu::Machine& m) {
    m.set_pointer(x_, y_, 0);
    holding_ = false;
  }

  // The event at next_ has been offered; the waits after it start now.
  void consume(uint64_t now_us) {
    ++next_;
    take_waits(now_us);
  }

  void take_waits(uint64_t now_us) {
    due_us_ = now_us;
    while (next_ < events_.size() && events_[next_].kind == Event::Kind::Wait) {
      const uint64_t ms = events_[next_].ms;
      due_us_ = ms > (UINT64_MAX - due_us_) / 1000 ? UINT64_MAX : due_us_ + ms * 1000;
      ++next_;
    }
  }

  const std::vector<Event>& events_;
  size_t next_ = 0;
  uint64_t due_us_ = 0;
  const uint64_t limit_us_;
  const std::function<void(const uint8_t*, size_t)>& on_stdout_;
  bool asked_before_ = false;
  uint64_t last_ask_us_ = 0;
  bool pointer_read_since_ask_ = false;
  bool holding_ = false;
  uint32_t reads_left_ = 0;
  uint16_t x_ = 0, y_ = 0;
};

// Binds a machine to the seam for the length of a scope.
class Binding {
 public:
  explicit Binding(emu::Machine& m) { emu::bind_machine(&m); }
  ~Binding() { emu::bind_machine(nullptr); }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
};

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw OptionError(path + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw OptionError(path + ": cannot be read");
  return s.str();
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  size_t i = 0;
  bool headless_seen = false, max_ms_seen = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.rfind("--", 0) != 0) break;
    if (a == "--headless") {
      if (headless_seen) throw OptionError("--headless is given twice");
      headless_seen = true;
      continue;
    }
    if (!takes_value(a)) throw OptionError("unknown host option " + a);
    if (i + 1 >= args.size()) throw OptionError(a + " needs a value");
    const std::string& value = args[++i];
    std::optional<std::string>* slot = a == "--machine"    ? &o.machine
                                       : a == "--input"    ? &o.input
                                       : a == "--keys"     ? &o.keys
                                       : a == "--report"   ? &o.report
                                       : a == "--screenshot" ? &o.screenshot
                                                           : nullptr;
    if (slot) {
      if (*slot) throw OptionError(a + " is given twice");
      if (value.empty()) throw OptionError(a + " needs a non-empty value");
      *slot = value;
    } else {  // --max-ms
      if (max_ms_seen) throw OptionError("--max-ms is given twice");
      max_ms_seen = true;
      uint64_t ms = 0;
      bool ok = !value.empty() && value.size() <= 13;
      for (char c : value) {
        if (c < '0' || c > '9') ok = false;
        else ms = ms * 10 + uint64_t(c - '0');
      }
      if (!ok || ms > kMaxMaxMs) throw OptionError("--max-ms takes a number of milliseconds, not \"" + value + "\"");
      o.max_ms = ms;
    }
  }
  if (o.report && *o.report == "-")
    throw OptionError("--report - is not allowed: standard output is the DOS standard output");
  if (o.screenshot && *o.screenshot == "-")
    throw OptionError("--screenshot - is not allowed: standard output is the DOS standard output");
  if (o.input && o.keys) throw OptionError("--input and --keys cannot both be given");
  o.parameters.assign(args.begin() + std::ptrdiff_t(i), args.end());
  return o;
}

std::string command_tail(const std::vector<std::string>& parameters) {
  std::string tail;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    const std::string& p = parameters[i];
    for (size_t pos = 0; pos < p.size();) {
      const int32_t cp = next_utf8(p, pos);
      const int byte = cp < 0 ? -1 : unicode_to_cp437(char32_t(cp));
      if (byte < 0) throw OptionError("parameter \"" + p + "\" has a character outside code page 437");
      if (byte == 0x0D) throw OptionError("parameter " + std::to_string(i + 1) + " holds a carriage return, which ends a DOS command tail");
      tail.push_back(char(byte));
    }
  }
  if (tail.size() > MaxCommandTail)
    throw OptionError("the command tail is " + std::to_string(tail.size()) + " characters long; DOS takes at most " +
                      std::to_string(MaxCommandTail));
  return tail;
}

RunResult run_program(const RunInput& input) {
  RunResult result;
  emu::Machine machine(input.machine);
  ScriptFeeder feeder(input);
  machine.set_host(&feeder);
  machine.set_command_tail(input.command_tail);
  {
    Binding binding(machine);
    try {
      if (input.max_ms == 0) throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
      app::program_main();
      // program_main never returns; should it, the program has ended
      // without a status, as a DOS program falling off its end would.
      result.end = RunResult::End::Exit;
      result.exit_status = 0;
    } catch (const emu::ProgramEnded& ended) {
      result.end = RunResult::End::Exit;
      result.exit_status = ended.status;
    } catch (const emu::RunStopped& stopped) {
      switch (stopped.reason) {
        case emu::RunStopped::Reason::Waiting: result.end = RunResult::End::Waiting; break;
        case emu::RunStopped::Reason::Timeout: result.end = RunResult::End::Timeout; break;
        case emu::RunStopped::Reason::Interrupted: result.end = RunResult::End::Interrupted; break;
      }
    }
  }
  machine.set_host(nullptr);
  result.now_us = machine.now_us();
  result.frames = machine.frames();
  result.screen.adapter = machine.adapter();
  std::copy(machine.dac(), machine.dac() + 768, result.screen.dac.begin());
  result.screen.text.assign(machine.text_memory(), machine.text_memory() + 32768);
  result.screen.cursor = machine.cursor();
  result.tones = machine.tones();
  result.stdout_bytes = machine.stdout_bytes();
  result.snapshot = machine.snapshot();
  result.events_used = feeder.events_used();
  return result;
}

int host_exit_status(const RunResult& result) {
  switch (result.end) {
    case RunResult::End::Exit: return result.exit_status;
    case RunResult::End::Waiting: return 0;
    case RunResult::End::Timeout: return 3;
    case RunResult::End::Interrupted: return 130;
  }
  return 1;
}

int run_headless(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  RunInput input;
  Options options;
  try {
    options = parse_options(args);
    input.command_tail = command_tail(options.parameters);
    input.max_ms = options.max_ms;
    if (options.machine) {
      const std::string text = read_text_file(*options.machine);
      input.machine = emu::parse_machine_file(text, *options.machine);
      std::error_code ec;
      if (!std::filesystem::is_directory(input.machine.disk, ec)) {
        const int line = emu::machine_file_key_line(text, "disk");
        throw emu::MachineFileError(*options.machine, line,
                                    "\"disk\": " + input.machine.disk + " is not a directory");
      }
    }
    if (options.input) input.events = parse_script(read_text_file(*options.input), *options.input);
    if (options.keys) input.events = parse_inline_script(*options.keys);
  } catch (const std::runtime_error& e) {  // OptionError, MachineFileError, ScriptError
    std::fprintf(err, "pigmento: %s\n", e.what());
    return 2;
  }
  input.on_stdout = [out](const uint8_t* data, size_t count) {
    std::fwrite(data, 1, count, out);
    std::fflush(out);
  };

  const RunResult result = run_program(input);
  std::fflush(out);

  int status = host_exit_status(result);
  if (options.report) {
    std::ofstream file(*options.report, std::ios::binary | std::ios::trunc);
    file << make_report(result).dump(2) << '\n';
    file.close();
    if (!file) {
      std::fprintf(err, "pigmento: %s: the report cannot be written\n", options.report->c_str());
      status = 2;
    }
  }
  if (options.screenshot) {
    try {
      write_screenshot(result.screen, *options.screenshot);
    } catch (const std::runtime_error& e) {
      std::fprintf(err, "pigmento: %s: %s\n", options.screenshot->c_str(), e.what());
      status = 2;
    }
  }
  return status;
}

int run_headless(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return run_headless(args, stdout, stderr);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "pigmento: the emulated PC failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace pigmento::headless
