// One headless run of the program, in-process: the host options, the
// script fed to the program through the machine's hooks, and what the PC
// holds at the end. Re-entrant: each run has its own machine and state.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "front/pc/run.h"
#include "host/headless/script.h"
#include "pc/emu/machine.h"

namespace pigmento::headless {

inline constexpr uint64_t DefaultMaxMs = 3600000;

// A bad host option; the message names the option.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::optional<std::string> machine, input, keys, report, screenshot;
  uint64_t max_ms = DefaultMaxMs;
  std::vector<std::string> parameters;
};

// The host options of `pigmento --headless ...`; args are argv without the
// program name.
Options parse_options(const std::vector<std::string>& args);

// The DOS command tail (front/pc/command_tail.h); OptionError with its
// message when it is refused.
std::string command_tail(const std::vector<std::string>& parameters);

// What a run starts from.
struct RunInput {
  emu::MachineConfig machine;
  std::vector<Event> events;
  std::string command_tail;  // code page 437 bytes
  uint64_t max_ms = DefaultMaxMs;
  // Receives the DOS standard output as it is written; may be empty.
  std::function<void(const uint8_t*, size_t)> on_stdout;
};

// What the monitor is fed from: enough for the screenshot.
struct ScreenState {
  emu::Machine::AdapterView adapter{};
  std::array<uint8_t, 768> dac{};
  std::vector<uint8_t> text;  // 32 KiB of text memory
  std::pair<int, int> cursor{1, 1};
  std::optional<emu::Machine::Pointer> pointer;  // the mouse pointer, when the driver shows it
};

// What the PC holds at the end of a run.
struct RunResult {
  // How the run ended (front/pc/run_end.h has its words); no report is made
  // of a run that failed.
  front::RunOutcome outcome;
  uint64_t now_us = 0;
  uint64_t frames = 0;
  ScreenState screen;
  std::vector<emu::Tone> tones;
  std::vector<uint8_t> stdout_bytes;
  emu::MachineConfig snapshot;
  size_t events_used = 0;
};

// One run of the program (front/run.h) on a fresh machine made from
// `input`, fed its script.
RunResult run_session(const RunInput& input);

// The report JSON (docs/headless.md lists its keys).
nlohmann::ordered_json make_report(const RunResult& result);

// The host's exit status for a result: the program's status, 0 when waiting,
// 3 on timeout, 130 when interrupted, 1 when the run failed.
int host_exit_status(const RunResult& result);

// Writes the PNG of what the monitor shows; throws std::runtime_error.
void write_screenshot(const ScreenState& screen, const std::string& path);

// The whole host with its own output streams: options, files, run, report
// and screenshot. Returns the exit status.
int run_headless(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace pigmento::headless
