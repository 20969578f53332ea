// The headless host: options, the files they name, and one run of the
// program from start to report and screenshot.
#include "host/headless/headless.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "front/pc/command_tail.h"
#include "front/pc/monitor.h"
#include "front/pc/run.h"
#include "front/pc/run_end.h"
#include "front/services/say.h"
#include "pc/emu/cp437.h"
#include "host/headless/feeder.h"
#include "host/headless/output_file.h"
#include "host/headless/session.h"
#include "pc/emu/machine_file.h"
#include "pc/emu/message_text.h"

namespace pigmento::headless {

namespace {

// Arguments become Options, and the files they name are loaded into a RunInput before any
// emulation starts, so a bad option, machine file or script ends with status 2 and an untouched
// disk folder. run_session then drives one Machine through a ScriptFeeder and copies its final
// state into a RunResult. The exit status, the report and the screenshot are all made from that
// copy. DOS output goes to the caller's stream while the program runs, and messages go to the
// error stream.
constexpr uint64_t kMaxMaxMs = 1000ull * 1000 * 1000 * 1000;  // 31 years of virtual time

// parse_options gives each name accepted here a slot, or else takes it for --max-ms. A new option
// with a value must therefore be added in both places.
bool takes_value(const std::string& option) {
  return option == "--machine" || option == "--input" || option == "--keys" ||
         option == "--report" || option == "--screenshot" || option == "--max-ms";
}

// A script longer than this is not one anybody wrote (a device such as
// /dev/zero would fill the memory instead).
constexpr size_t kScriptMaxBytes = 16u << 20;

// The script, from a file or standard input ("-"), at most kScriptMaxBytes.
std::string read_text_file(const std::string& path) {
  // With an error code the directory test answers false instead of throwing, so a missing path
  // goes on to fopen and gets the plain "cannot be read" message.
  std::error_code ec;
  if (path != "-" && std::filesystem::is_directory(path, ec)) throw OptionError(path + ": is a directory");
  // stdio rather than a stream: streams would link the C++ locales into the
  // command, which every run would then map.
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) throw OptionError(path + ": cannot be read");
  std::string text;
  char buf[4096];
  // Reading stops once the text is over the limit, by at most one buffer of 4096 bytes. That
  // excess is what the size check below detects; a script of exactly 16 MiB still passes.
  size_t n;
  while (text.size() <= kScriptMaxBytes && (n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  // The error flag must be read before fclose, which ends the stream. Standard input stays open
  // because it was not opened here.
  const bool failed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  const std::string name = path == "-" ? std::string("standard input") : path;
  if (failed) throw OptionError(name + ": cannot be read");
  if (text.size() > kScriptMaxBytes) throw OptionError(name + ": a script is at most 16 MiB");
  return text;
}

}  // namespace

// Host options come first. The first argument that does not begin with "--" starts the program's
// parameters: `--headless --max-ms 500 a b` leaves `a` and `b`, even if later ones look like host
// options.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  size_t i = 0;
  bool headless_seen = false, max_ms_seen = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The separator itself is dropped, which lets the first parameter begin with "--".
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
    if (!takes_value(a)) throw OptionError("unknown host option " + emu::message_text(a));
    if (i + 1 >= args.size()) throw OptionError(a + " needs a value");
    const std::string& value = args[++i];
    // A filled slot also serves as the "given twice" mark. The time limit is a plain number with
    // no empty state, so it needs its own flag.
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
      // Thirteen digits are enough for the maximum, 1000000000000, and keep the sum below far from
      // overflowing 64 bits. Leading zeros count towards the thirteen.
      bool ok = !value.empty() && value.size() <= 13;
      for (char c : value) {
        if (c < '0' || c > '9') ok = false;
        else ms = ms * 10 + uint64_t(c - '0');
      }
      if (!ok || ms > kMaxMaxMs) throw OptionError("--max-ms takes a number of milliseconds, not \"" + emu::message_text(value) + "\"");
      o.max_ms = ms;
    }
  }
  if (o.report && *o.report == "-")
    throw OptionError("--report - is not allowed: standard output is the DOS standard output");
  if (o.screenshot && *o.screenshot == "-")
    throw OptionError("--screenshot - is not allowed: standard output is the DOS standard output");
  if (o.machine && *o.machine == "-") throw OptionError("--machine - is not allowed: give a file");
  // Both options fill the same event list, and the test stands after the loop so that their order
  // does not matter.
  if (o.input && o.keys) throw OptionError("--input and --keys cannot both be given");
  o.parameters.assign(args.begin() + std::ptrdiff_t(i), args.end());
  return o;
}

// A refused tail is turned into an OptionError so that it takes the same path to status 2 as a bad
// option.
std::string command_tail(const std::vector<std::string>& parameters) {
  front::CommandTail tail = front::command_tail(parameters);
  if (tail.refused()) throw OptionError(tail.error);
  return std::move(tail.bytes);
}

namespace {

// A message on `stream` (standard error): escaped, wrapped to fit.
void say(std::FILE* stream, const std::string& message) {
  std::fflush(stream);
  const int fd = fileno(stream);
  std::fputs(front::message_for(fd, message).c_str(), stream);  // fd -1: no terminal, 80 columns
}

}  // namespace

// The feeder keeps a reference to input.events, so `input` must live through the run. The machine
// and feeder end with this function, hence the copies into the result.
RunResult run_session(const RunInput& input) {
  RunResult result;
  emu::Machine machine(input.machine);
  ScriptFeeder feeder(input.events, input.max_ms, input.on_stdout);
  machine.set_command_tail(input.command_tail);
  // The feeder tests the limit only when time advances or at a retrace, which would let the
  // program begin. A limit of zero is settled here instead: the program does not run and the
  // result shows the initial machine.
  if (input.max_ms == 0) {
    result.outcome.end = front::RunOutcome::End::kTimeLimit;
    result.outcome.exit_status = -1;
  } else {
    result.outcome = front::run_program(machine, feeder);
  }
  result.now_us = machine.now_us();
  result.frames = machine.frames();
  result.screen.adapter = machine.adapter();
  // The VGA palette memory is 256 colours of three components, 768 bytes.
  std::copy(machine.dac(), machine.dac() + 768, result.screen.dac.begin());
  // write_screenshot draws text only when it finds exactly this many bytes.
  result.screen.text.assign(machine.text_memory(), machine.text_memory() + front::kTextMemoryBytes);
  result.screen.cursor = machine.cursor();
  result.screen.pointer = front::shown_pointer(machine);
  result.tones = machine.tones();
  result.stdout_bytes = machine.stdout_bytes();
  result.snapshot = machine.snapshot();
  // Waits count as used once the feeder has added them to the next due time, so a script holding
  // only `wait 5` gives 1 even when nothing ran.
  result.events_used = feeder.events_used();
  return result;
}

// The program's own status passes through only when it ended by itself. It may equal one of the
// host's numbers, such as 3 for the time limit; the report's "end" tells them apart. 130 is the
// shell convention of 128 plus SIGINT's 2.
int host_exit_status(const RunResult& result) {
  switch (result.outcome.end) {
    case front::RunOutcome::End::kReturned:
    case front::RunOutcome::End::kExited: return result.outcome.exit_status;
    case front::RunOutcome::End::kWaiting: return 0;
    case front::RunOutcome::End::kTimeLimit: return 3;
    case front::RunOutcome::End::kSignal: return 130;
    case front::RunOutcome::End::kFailed: break;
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
      // Only read, never kept: a pipe will do (--machine <(jq .machine out.json)).
      const std::string text = emu::read_machine_file(*options.machine, emu::MachineFileSource::FileOrPipe);
      input.machine = emu::parse_machine_file(text, *options.machine);
      std::error_code ec;
      if (!std::filesystem::is_directory(input.machine.disk, ec)) {
        // The file's text is kept after parsing so that the message can point to the line of the
        // "disk" key.
        const int line = emu::machine_file_key_line(text, "disk");
        throw emu::MachineFileError(*options.machine, line,
                                    "\"disk\": " + input.machine.disk + " is not a directory");
      }
    }
    if (options.input)
      input.events = parse_script(read_text_file(*options.input),
                                  *options.input == "-" ? "standard input" : *options.input);
    if (options.keys) input.events = parse_inline_script(*options.keys);
  } catch (const std::runtime_error& e) {  // OptionError, MachineFileError, ScriptError
    say(err, std::string("pigmento: ") + e.what());
    return 2;
  }
  // Bytes are passed on unconverted and flushed at each call, so a reader of a pipe sees the
  // output while the program is still running.
  input.on_stdout = [out](const uint8_t* data, size_t count) {
    std::fwrite(data, 1, count, out);
    std::fflush(out);
  };

  const RunResult result = run_session(input);
  std::fflush(out);
  // A failed run writes neither report nor screenshot.
  if (result.outcome.end == front::RunOutcome::End::kFailed) {
    say(err, "pigmento: " + *front::unended_message(result.outcome));
    return host_exit_status(result);
  }

  // The run's status stands unless a file cannot be written, which replaces it with 2. A failed
  // report does not keep the screenshot from being tried.
  int status = host_exit_status(result);
  if (options.report) {
    // The replace handler puts U+FFFD for invalid UTF-8, where the library's default would throw
    // and lose the report.
    const std::string text =
        make_report(result).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::string error;
    if (!write_output_file(*options.report, text, &error)) {
      say(err, "pigmento: " + *options.report + ": the report cannot be written: " + error);
      status = 2;
    }
  }
  if (options.screenshot) {
    try {
      write_screenshot(result.screen, *options.screenshot);
    } catch (const std::runtime_error& e) {
      say(err, "pigmento: " + *options.screenshot + ": " + e.what());
      status = 2;
    }
  }
  return status;
}

int run_headless(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and stepping over it would put the start past
  // the end.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return run_headless(args, stdout, stderr);
  } catch (const std::exception& e) {
    // The program's output is flushed first so that it comes before the message when both streams
    // go to one place.
    std::fflush(stdout);
    say(stderr, std::string("pigmento: the emulated PC failed: ") + e.what());
    return 1;
  }
}

}  // namespace pigmento::headless
