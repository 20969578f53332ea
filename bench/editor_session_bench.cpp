// CPU time per command of the interactive editor: one headless run of
// `pigmento` with a scripted session of 1,000 selection-loop commands (moves,
// register and border steps, blink, palette and border entries, resets and
// saves), ended by Esc.
//
// Measured: the child process's CPU time (user + system, from wait4's
// rusage), once for the full session and once for a run that presses Esc at
// once (start-up, title page, main screen and exit); the difference divided
// by 1,000 is the CPU time a command costs. Reported as the iteration time
// (manual time = the session's CPU time) and as counters in microseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "headless_child.h"

namespace {

namespace fs = std::filesystem;

constexpr int Commands = 1000;

// The session: a fixed, repeatable mix of every kind of command.
std::string session_script(int commands) {
  static const char* moves[] = {"Right", "Down", "Left", "Up", "Home", "End"};
  static const char* registers = "QWERTYUIASDFGHJK";
  std::ostringstream s;
  for (int i = 0; i < commands; ++i) {
    const int kind = i % 20;
    if (kind < 8) {
      s << "key " << moves[i % 6] << "\n";
    } else if (kind < 13) {
      const char letter = registers[i % 16];
      s << "key " << (i % 2 ? "Ctrl-" : "") << letter << "\n";
    } else if (kind < 15) {
      s << "key " << (i % 2 ? "PgUp" : "PgDn") << "\n";
    } else if (kind == 15) {
      s << "key Alt-B\n";
    } else if (kind == 16) {
      s << "key Alt-P\nkey " << registers[i % 16] << "\nkey Ctrl-E\ntext " << (i % 64)
        << "\nkey Tab\nkey Ctrl-E\ntext " << (i % 50) << "\nkey Enter\n";
    } else if (kind == 17) {
      s << "key Alt-R\nkey Ctrl-E\ntext " << (i % 64) << "\nkey Enter\n";
    } else if (kind == 18) {
      s << "key Alt-T\n";
    } else if (i % 40 == 19) {
      s << "key Alt-S\nkey Enter\nkey Ctrl-E\ntext S" << (i % 7) << "\nkey Enter\n";
    } else {
      s << "key Alt-S\nkey Enter\nkey Esc\n";
    }
  }
  s << "key Esc\n";
  return s.str();
}

struct Run {
  double cpu_s = 0;
  bool ok = false;
};

Run run_once(const fs::path& dir, const std::string& script_text) {
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << script_text;
  const pigmento::bench::ChildRun child = pigmento::bench::run_headless_child(dir, {"--input", script});
  Run run;
  run.cpu_s = child.cpu_s;
  run.ok = child.exited_zero;
  return run;
}

void BM_EditorSession(benchmark::State& state) {
  char pattern[] = "/tmp/pigmento-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const fs::path dir = pattern;
  const std::string session = session_script(Commands);
  double session_cpu = 0, baseline_cpu = 0;
  for (auto _ : state) {
    Run base = run_once(dir, "key Esc\n");
    Run run = run_once(dir, session);
    if (!run.ok || !base.ok) {
      state.SkipWithError("the headless run did not end with status 0");
      break;
    }
    state.SetIterationTime(run.cpu_s);
    session_cpu += run.cpu_s;
    baseline_cpu += base.cpu_s;
  }
  const double n = double(state.iterations());
  if (n > 0) {
    state.counters["session_cpu_ms"] = session_cpu / n * 1e3;
    state.counters["startup_cpu_ms"] = baseline_cpu / n * 1e3;
    state.counters["cpu_us_per_command"] = (session_cpu - baseline_cpu) / n / Commands * 1e6;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK(BM_EditorSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "editor_session_bench: %d selection-loop commands in one headless run of pigmento;\n"
      "CPU time (user + system) of the child process from wait4; cpu_us_per_command is\n"
      "(session - a run that only presses Esc) / %d.\n",
      Commands, Commands);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
