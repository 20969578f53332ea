// Benchmarks of the terminal host's screen output: the program runs on the
// emulated PC with virtual time, and every vertical retrace the frame is
// rendered as the terminal host does. Counted: the bytes the intro costs and
// the bytes of one side-panel pass, beside the plain encoding of the changed
// cells (a move per run, colours where they change, the glyphs) and the
// glyphs alone; timed: building and rendering a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "app/startup/program.h"
#include "host/terminal/frame.h"
#include "host/terminal/presenter.h"
#include "pc/emu/machine.h"

namespace {

using pigmento::terminal::ColourDepth;
using pigmento::terminal::Frame;

constexpr uint64_t kRunUs = 20'000'000;  // 20 virtual seconds: intro and many passes

struct Totals {
  uint64_t bytes = 0;    // what the renderer sends
  uint64_t minimal = 0;  // each changed run plainly: a move, its colour changes, its glyphs
  uint64_t glyphs = 0;   // the changed glyphs alone: below anything that could work
};

class MeasuringHost : public emu::MachineHost {
 public:
  explicit MeasuringHost(ColourDepth depth, int columns = 80, int rows = 50)
      : depth_(depth), columns_(columns), rows_(rows) {}

  void vertical_retrace(emu::Machine& m) override {
    Frame next = pigmento::terminal::frame_of_machine(m, columns_, rows_);
    const Frame* before = shown_ ? &*shown_ : nullptr;
    Totals& t = intro_done_ ? passes_ : intro_;
    t.bytes += pigmento::terminal::render_frame(before, next, depth_).size();
    t.minimal += pigmento::terminal::minimal_update_bytes(before, next, depth_);
    t.glyphs += pigmento::terminal::changed_glyph_bytes(before, next);
    shown_ = std::move(next);
    stop_if_done(m);
  }
  void keyboard_empty(emu::Machine& m, bool repeated) override {
    // The intro slides the title page away by the start address; once the
    // chart stands at start address 0 again, the selection loop's passes
    // begin.
    const uint16_t start = m.adapter().start_address;
    if (start != 0) title_seen_ = true;
    if (!intro_done_ && title_seen_ && start == 0) {
      intro_done_ = true;
      pass_start_us_ = m.now_us();
    }
    ++checks_;
    if (repeated) m.advance_to(m.now_us() + 1000);
    stop_if_done(m);
  }
  void time_advanced(emu::Machine& m) override { stop_if_done(m); }

  Totals intro_, passes_;
  uint64_t pass_start_us_ = 0, end_us_ = 0, checks_ = 0;
  bool intro_done_ = false, title_seen_ = false;

 private:
  void stop_if_done(emu::Machine& m) {
    if (m.now_us() < kRunUs) return;
    end_us_ = m.now_us();
    throw emu::RunStopped{emu::RunStopped::Reason::Timeout};
  }
  ColourDepth depth_;
  int columns_, rows_;
  std::optional<Frame> shown_;
};

void run_program(emu::Machine& machine) {
  emu::bind_machine(&machine);
  try {
    app::program_main();
  } catch (const emu::ProgramEnded&) {
  } catch (const emu::RunStopped&) {
  }
  emu::bind_machine(nullptr);
}

// The side panel's passes come about every 66 ms.
constexpr double kPassUs = 66000.0;

// Range: true colour or 256 colours, the terminal's columns and rows.
void BM_InteractiveScreenBytes(benchmark::State& state) {
  const ColourDepth depth = state.range(0) ? ColourDepth::kTrueColour : ColourDepth::k256;
  MeasuringHost* last = nullptr;
  std::optional<MeasuringHost> host;
  for (auto _ : state) {
    host.emplace(depth, int(state.range(1)), int(state.range(2)));
    emu::MachineConfig config;
    emu::Machine machine(config);
    machine.set_host(&*host);
    run_program(machine);
    last = &*host;
  }
  if (last == nullptr) return;
  const double passes = double(last->end_us_ - last->pass_start_us_) / kPassUs;
  state.counters["intro_bytes"] = double(last->intro_.bytes);
  state.counters["intro_minimal"] = double(last->intro_.minimal);
  state.counters["intro_glyphs"] = double(last->intro_.glyphs);
  state.counters["intro_ratio"] = last->intro_.minimal ? double(last->intro_.bytes) / double(last->intro_.minimal) : 0;
  state.counters["pass_bytes"] = passes > 0 ? double(last->passes_.bytes) / passes : 0;
  state.counters["pass_minimal"] = passes > 0 ? double(last->passes_.minimal) / passes : 0;
  state.counters["pass_glyphs"] = passes > 0 ? double(last->passes_.glyphs) / passes : 0;
  state.counters["pass_ratio"] =
      last->passes_.minimal ? double(last->passes_.bytes) / double(last->passes_.minimal) : 0;
  // The anchor of the chart's output: the changed glyphs alone.
  state.counters["pass_vs_glyphs"] =
      last->passes_.glyphs ? double(last->passes_.bytes) / double(last->passes_.glyphs) : 0;
}
BENCHMARK(BM_InteractiveScreenBytes)
    ->ArgNames({"truecolour", "columns", "rows"})
    ->Args({1, 100, 60})
    ->Args({0, 100, 60})
    ->Args({1, 80, 50})
    ->Args({0, 80, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame of the chart: build it from the machine and render the update.
void BM_FrameBuildAndRender(benchmark::State& state) {
  MeasuringHost host(ColourDepth::kTrueColour);
  emu::Machine machine{emu::MachineConfig{}};
  machine.set_host(&host);
  run_program(machine);  // leaves the chart on the screen
  Frame before = pigmento::terminal::frame_of_machine(machine, 80, 50);
  size_t bytes = 0;
  for (auto _ : state) {
    Frame next = pigmento::terminal::frame_of_machine(machine, 80, 50);
    std::string out = pigmento::terminal::render_frame(&before, next, ColourDepth::kTrueColour);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_FrameBuildAndRender)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
  MeasuringHost host(ColourDepth::kTrueColour);
  emu::Machine machine{emu::MachineConfig{}};
  machine.set_host(&host);
  run_program(machine);
  Frame frame = pigmento::terminal::frame_of_machine(machine, 80, 50);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = pigmento::terminal::render_frame(nullptr, frame, ColourDepth::kTrueColour);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = double(bytes);
  state.counters["minimal"] = double(pigmento::terminal::minimal_update_bytes(nullptr, frame, ColourDepth::kTrueColour));
  state.counters["glyphs"] = double(pigmento::terminal::changed_glyph_bytes(nullptr, frame));
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
