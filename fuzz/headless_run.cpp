// Fuzz target: whole runs of the program through the headless host,
// in-process. The input is cut at NUL bytes into a DOS command tail, a
// machine file and an input script; each run starts from a fresh machine on
// a scratch disk and must end as "exit", "waiting" or "timeout" with a
// report whose "machine" is a machine file the host reads back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "front/pc/command_tail.h"
#include "host/headless/script.h"
#include "host/headless/session.h"
#include "pc/emu/machine_file.h"

namespace {

// Virtual time for one run: the intro and a few seconds of the chart.
constexpr uint64_t kMaxMs = 20000;

// The scratch disk, made at the first run and gone with the process.
struct ScratchDisk {
  std::string dir = (std::filesystem::temp_directory_path() / "pigmento-fuzz-XXXXXX").string();
  ScratchDisk() {
    if (!mkdtemp(dir.data())) std::abort();
  }
  ~ScratchDisk() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const std::string& scratch_disk() {
  static const ScratchDisk disk;
  return disk.dir;
}

void clear_disk() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_disk(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

std::string next_part(const std::string& input, size_t& pos) {
  if (pos > input.size()) return {};
  size_t end = input.find('\0', pos);
  if (end == std::string::npos) end = input.size();
  std::string part = input.substr(pos, end - pos);
  pos = end + 1;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pigmento::headless;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  std::string tail = next_part(input, pos);
  const std::string machine_text = next_part(input, pos);
  const std::string script_text = next_part(input, pos);

  // The tail as the PSP holds it: at most 126 bytes, ended by a carriage return.
  if (const size_t cr = tail.find('\r'); cr != std::string::npos) tail.resize(cr);
  if (tail.size() > pigmento::front::kMaxCommandTail) tail.resize(pigmento::front::kMaxCommandTail);

  RunInput run;
  run.command_tail = tail;
  run.max_ms = kMaxMs;
  if (!machine_text.empty()) {
    try {
      run.machine = emu::parse_machine_file(machine_text, "fuzz.json");
    } catch (const emu::MachineFileError&) {
      return 0;
    }
  }
  run.machine.disk = scratch_disk();
  try {
    run.events = parse_script(script_text, "fuzz.txt");
  } catch (const ScriptError&) {
    return 0;
  }

  const RunResult result = run_session(run);
  clear_disk();
  const pigmento::front::RunOutcome& outcome = result.outcome;
  if (outcome.end == pigmento::front::RunOutcome::End::kSignal) std::abort();
  if (outcome.program_ended() && (outcome.exit_status < 0 || outcome.exit_status > 255)) std::abort();
  if (!outcome.program_ended() && outcome.exit_status != -1) std::abort();
  if (result.now_us > (kMaxMs + 20) * 1000) std::abort();  // the limit holds, to a frame

  const nlohmann::ordered_json report = make_report(result);
  const size_t rows = report["screen"].size();
  if (rows != 25 && rows != 50) std::abort();
  // What the report says to start the next run from must be a machine file.
  try {
    emu::parse_machine_file(report["machine"].dump(), "report");
  } catch (const emu::MachineFileError& e) {
    std::fprintf(stderr, "report machine refused: %s\n", e.what());
    std::abort();
  }
  return 0;
}
