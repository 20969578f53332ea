// How fast the emulated PC runs the interactive mode: one headless run of
// `pigmento` with the full intro (401 frames of retrace waits and band
// rolls) followed by ten minutes of virtual waiting in the selection loop
// (about 9,000 passes of the side-panel effects and mouse polls), ended by Esc.
//
// Measured: the child process's CPU time (user + system, from wait4's
// rusage), against the virtual time the run's report gives (time_ms). The
// figure of merit is virtual seconds per CPU second; the run is meant to go
// well over 1,000 times faster than real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "headless_child.h"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

constexpr int WaitMs = 600000;  // ten minutes of virtual time after the intro
// What the headless host is meant to reach: a test that waits ten virtual
// minutes costs a fiftieth of a second.
constexpr double kGoalVirtualSecondsPerCpuSecond = 50000;

struct Run {
  double cpu_s = 0;
  double virtual_s = 0;
  uint64_t frames = 0;
  bool ok = false;
};

Run run_once(const fs::path& dir) {
  const fs::path script = dir / "script.txt";
  const fs::path report = dir / "report.json";
  {
    std::ofstream out(script);
    out << "# the intro runs in full; Home starts the loop's work, which then waits\n"
        << "wait 6000\n"
        << "key Home\n"
        << "wait " << WaitMs << "\n"
        << "key Esc\n";
  }
  Run run;
  run.cpu_s = pigmento::bench::run_headless_child(dir, {"--input", script, "--report", report}).cpu_s;
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json r = nlohmann::json::parse(text.str(), nullptr, false);
  if (r.is_object() && r.value("end", "") == "exit") {
    run.virtual_s = r.value("time_ms", 0.0) / 1000.0;
    run.frames = r.value("frames", uint64_t(0));
    run.ok = true;
  }
  return run;
}

void BM_IntroAndTenMinutesWaiting(benchmark::State& state) {
  char pattern[] = "/tmp/pigmento-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const fs::path dir = made;
  double cpu = 0, virt = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    const Run run = run_once(dir);
    if (!run.ok) {
      state.SkipWithError("the headless run did not end with Esc");
      break;
    }
    state.SetIterationTime(run.cpu_s);
    cpu += run.cpu_s;
    virt += run.virtual_s;
    frames += run.frames;
  }
  fs::remove_all(dir);
  if (cpu > 0) {
    state.counters["virtual_s"] = benchmark::Counter(virt, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["virtual_s_per_cpu_s"] = virt / cpu;
    state.counters["vs_goal"] = virt / cpu / kGoalVirtualSecondsPerCpuSecond;
  }
}

BENCHMARK(BM_IntroAndTenMinutesWaiting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "Headless `pigmento` runs: full intro, then %d s of virtual waiting, then Esc.\n"
      "Time per iteration = the child's CPU time (user + system, wait4 rusage);\n"
      "virtual_s = the report's time_ms; virtual_s_per_cpu_s = their ratio;\n"
      "vs_goal = that ratio over %.0f.\n",
      WaitMs / 1000, kGoalVirtualSecondsPerCpuSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
