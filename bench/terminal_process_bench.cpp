// Whole-process benchmarks of `pigmento` as a Linux user runs it:
// - a command-line run with standard output to a file, beside `tput setaf 1`
//   in turn: CPU time (user + system, wait4's rusage) and peak resident set
//   of each, and their ratios (cpu_vs_tput, rss_vs_tput);
// - the colour chart open in a pseudo-terminal (100 x 60 and 80 x 50),
//   waiting for a key: the share of one core the process uses over 10
//   seconds, and the bytes it sends meanwhile beside the bytes of the
//   changed glyphs alone (the output replayed in libvterm);
// - the idle chart at 80 x 24 paired with a bare poll loop that sleeps as
//   often: the share of one core of each, the chart's against its goal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "headless_child.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kPigmento = PIGMENTO_BINARY;

std::string temporary_folder() {
  char pattern[] = "/tmp/pigmento-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "/tmp";
}

struct ProcessCost {
  double cpu_s = 0;  // user + system
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs argv with standard output to `out_path`, in `folder`, with the
// machine kept in `folder`; returns what it cost as the kernel accounts it.
ProcessCost run_process(const std::vector<std::string>& args, const std::string& folder, const std::string& out_path) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string state = "XDG_STATE_HOME=" + folder;
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(state.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  char cwd[4096];
  std::string old = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  if (chdir(folder.c_str()) != 0) return {};
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  if (chdir(old.c_str()) != 0) return {};
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  ProcessCost cost;
  cost.cpu_s = pigmento::bench::cpu_seconds(usage);
  return cost;
}

// The peak resident set of the program argv runs, in MiB. wait4's ru_maxrss
// would also count the forked copy of this benchmark before the exec, so the
// child is stopped at its exit and the kernel's high-water mark of its own
// address space (VmHWM) read then.
double peak_resident_mb(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    if (chdir(folder.c_str()) != 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  double peak_kb = 0;
  waitpid(pid, &status, 0);  // stopped at the exec
  if (WIFSTOPPED(status)) {
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
      if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(proc, line);)
          if (line.rfind("VmHWM:", 0) == 0) peak_kb = std::stod(line.substr(6));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      } else {
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(WSTOPSIG(status))));
      }
    }
  }
  return peak_kb / 1024.0;
}

void BM_CommandLineRunBesideTput(benchmark::State& state) {
  const std::string folder = temporary_folder();
  const std::string out = folder + "/out";
  const std::vector<std::string> pigmento = {kPigmento, "HI", "!0", "R33",
                                             "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"};
  const std::vector<std::string> tput = {"tput", "setaf", "1"};
  std::vector<double> pigmento_cpu, tput_cpu, cpu_ratio;
  for (auto _ : state) {
    const ProcessCost p = run_process(pigmento, folder, out);
    state.PauseTiming();
    const ProcessCost t = run_process(tput, folder, out);
    state.ResumeTiming();
    pigmento_cpu.push_back(p.cpu_s);
    tput_cpu.push_back(t.cpu_s);
    if (t.cpu_s > 0) cpu_ratio.push_back(p.cpu_s / t.cpu_s);
  }
  // CPU times come in clock ticks of the scheduler: the ratio of the sums
  // is steadier than the median of the pairs, both are given.
  double pigmento_total = 0, tput_total = 0;
  for (double v : pigmento_cpu) pigmento_total += v;
  for (double v : tput_cpu) tput_total += v;
  state.counters["pigmento_cpu_ms"] = 1000.0 * median(pigmento_cpu);
  state.counters["tput_cpu_ms"] = 1000.0 * median(tput_cpu);
  state.counters["cpu_vs_tput"] = tput_total > 0 ? pigmento_total / tput_total : 0;
  state.counters["cpu_vs_tput_median"] = median(cpu_ratio);
  std::vector<double> pigmento_rss, tput_rss;
  for (int i = 0; i < 5; ++i) {
    pigmento_rss.push_back(peak_resident_mb(pigmento, folder));
    tput_rss.push_back(peak_resident_mb(tput, folder));
  }
  std::filesystem::remove_all(folder);
  state.counters["pigmento_peak_mib"] = median(pigmento_rss);
  state.counters["tput_peak_mib"] = median(tput_rss);
  state.counters["rss_vs_tput"] = median(tput_rss) > 0 ? median(pigmento_rss) / median(tput_rss) : 0;
}
BENCHMARK(BM_CommandLineRunBesideTput)->Unit(benchmark::kMillisecond)->Iterations(200);

// CPU time of a process so far, in seconds: the scheduler's own account in
// nanoseconds (/proc/PID/schedstat), not the clock ticks of /proc/PID/stat,
// which are too coarse for a process that is meant to be nearly idle.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  stat >> nanoseconds;
  return nanoseconds / 1e9;
}

// The terminal the chart draws on, replayed in libvterm: after each
// synchronized update, the cells that differ from the screen before it are
// counted by the UTF-8 bytes of their glyphs, the least any encoding of the
// update must send (the anchor of the bytes per second).
class ReplayedTerminal {
 public:
  ReplayedTerminal(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    shown_ = cells();
  }
  ~ReplayedTerminal() { vterm_free(vt_); }
  ReplayedTerminal(const ReplayedTerminal&) = delete;
  ReplayedTerminal& operator=(const ReplayedTerminal&) = delete;

  // Bytes as the terminal gets them; returns the changed glyphs' bytes of
  // the updates they finish.
  size_t feed(const char* data, size_t size) {
    static constexpr char kUpdateEnd[] = "\x1b[?2026l";
    pending_.append(data, size);
    size_t glyphs = 0, done = 0;
    for (size_t at; (at = pending_.find(kUpdateEnd, done)) != std::string::npos;) {
      const size_t end = at + sizeof kUpdateEnd - 1;
      vterm_input_write(vt_, pending_.data() + done, end - done);
      done = end;
      std::vector<Cell> now = cells();
      for (size_t i = 0; i < now.size(); ++i)
        if (!(now[i] == shown_[i])) glyphs += utf8_length(now[i].glyph);
      shown_.swap(now);
    }
    pending_.erase(0, done);
    return glyphs;
  }

 private:
  struct Cell {
    uint32_t glyph;
    uint8_t fg[3], bg[3];
    bool operator==(const Cell& o) const {
      return glyph == o.glyph && std::equal(fg, fg + 3, o.fg) && std::equal(bg, bg + 3, o.bg);
    }
  };
  static size_t utf8_length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

  std::vector<Cell> cells() const {
    std::vector<Cell> out;
    out.reserve(size_t(rows_) * size_t(columns_));
    for (int row = 0; row < rows_; ++row)
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        vterm_screen_convert_color_to_rgb(screen_, &c.fg);
        vterm_screen_convert_color_to_rgb(screen_, &c.bg);
        out.push_back(Cell{c.chars[0] != 0 ? c.chars[0] : uint32_t(' '),
                           {c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue},
                           {c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue}});
      }
    return out;
  }

  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::vector<Cell> shown_;
  std::string pending_;
};

struct Drained {
  size_t bytes = 0;   // sent to the terminal
  size_t glyphs = 0;  // the changed glyphs of the updates in them
};

// Reads what the pseudo-terminal shows for `seconds`, replaying it.
Drained drain(int master, double seconds, ReplayedTerminal& terminal) {
  Drained total;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (poll(&p, 1, left > 0 ? left : 0) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      total.bytes += size_t(n);
      total.glyphs += terminal.feed(buffer, size_t(n));
    }
  }
  return total;
}

// A process's context switches so far: the voluntary ones are its sleeps
// (each ended by a wake), the involuntary ones the scheduler's doing (a
// loaded machine preempts it, a write wakes a reader).
struct Switches {
  double voluntary = 0, involuntary = 0;
  double total() const { return voluntary + involuntary; }
};
Switches switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Switches s;
  for (std::string line; std::getline(status, line);) {
    const size_t colon = line.find(':');
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.voluntary = std::stod(line.substr(colon + 1));
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) s.involuntary = std::stod(line.substr(colon + 1));
  }
  return s;
}

// In the child of a pseudo-terminal: the colour chart, its machine kept in
// `folder`, in true colour or 256 colours.
[[noreturn]] void exec_chart(const std::string& folder, bool true_colour) {
  setenv("TERM", "xterm-256color", 1);
  if (true_colour)
    setenv("COLORTERM", "truecolor", 1);
  else
    unsetenv("COLORTERM");
  setenv("XDG_STATE_HOME", folder.c_str(), 1);
  if (chdir(folder.c_str()) != 0) _exit(127);
  execl(kPigmento, kPigmento, static_cast<char*>(nullptr));
  _exit(127);
}

// What an idle process in a pseudo-terminal costs over a window.
struct IdleCost {
  double share = 0;  // of one core
  double wakes_per_s = 0;   // context switches of either kind
  double sleeps_per_s = 0;  // voluntary ones: the waits it woke from
  Drained sent;             // to the terminal meanwhile
};

// A child in a pseudo-terminal of columns x rows running `child` (which does
// not return); measured for `window` seconds after `settle`, then ended.
template <typename Child>
IdleCost idle_cost(int columns, int rows, double settle, double window, Child child) {
  winsize size{};
  size.ws_col = uint16_t(columns);
  size.ws_row = uint16_t(rows);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) child();
  ReplayedTerminal terminal(rows, columns);
  drain(master, settle, terminal);
  const double cpu_before = cpu_seconds(pid);
  const Switches before = switches(pid);
  const Drained sent = drain(master, window, terminal);
  const double cpu_after = cpu_seconds(pid);
  const Switches after = switches(pid);
  const IdleCost cost{(cpu_after - cpu_before) / window, (after.total() - before.total()) / window,
                      (after.voluntary - before.voluntary) / window, sent};
  ssize_t ignored = write(master, "\x1b", 1);  // Esc: the chart cancels
  (void)ignored;
  drain(master, 1.0, terminal);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return cost;
}

// What the waiting chart may cost: 0.3 % of one core.
constexpr double kIdleShareGoal = 0.003;

// The colour chart waiting for a key in a pseudo-terminal of columns x rows
// (range 0 and 1), true colour or 256 colours (range 2): the share of one
// core it takes and the bytes it sends per second, beside the changed glyphs
// alone (bytes_vs_glyphs).
void BM_InteractiveWaitingCpuShare(benchmark::State& state) {
  const std::string folder = temporary_folder();
  const int columns = int(state.range(0)), rows = int(state.range(1));
  const bool true_colour = state.range(2) != 0;
  double share = 0, bytes_per_second = 0, glyphs_per_second = 0;
  for (auto _ : state) {
    const double window = 10.0;
    // After the title page and intro.
    const IdleCost cost = idle_cost(columns, rows, 8.0, window, [&] { exec_chart(folder, true_colour); });
    share = cost.share;
    bytes_per_second = double(cost.sent.bytes) / window;
    glyphs_per_second = double(cost.sent.glyphs) / window;
  }
  std::filesystem::remove_all(folder);
  state.counters["cpu_share"] = share;
  state.counters["cpu_vs_goal"] = share / kIdleShareGoal;
  state.counters["bytes_per_s"] = bytes_per_second;
  state.counters["glyphs_per_s"] = glyphs_per_second;
  state.counters["bytes_vs_glyphs"] = glyphs_per_second > 0 ? bytes_per_second / glyphs_per_second : 0;
}
BENCHMARK(BM_InteractiveWaitingCpuShare)
    ->ArgNames({"columns", "rows", "truecolour"})
    ->Args({100, 60, 1})
    ->Args({100, 60, 0})
    ->Args({80, 50, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// What the idle chart may cost at 80 x 24: 0.12 % of one core.
constexpr double kIdleChartGoal = 0.0012;

// In the child of a pseudo-terminal: a loop that only waits for its
// terminal's input for `period_ms` at a time, sending `bytes` bytes of
// an update at each wake (none: it only polls); input ends it.
[[noreturn]] void bare_poll_loop(int period_ms, size_t bytes) {
  std::string update;
  if (bytes > 0) {
    update = "\x1b[?2026h\x1b[1;1H";
    update.resize(std::max(update.size(), bytes > 8 ? bytes - 8 : 0), 'x');
    update += "\x1b[?2026l";
  }
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, period_ms) > 0) _exit(0);
    if (!update.empty() && write(STDOUT_FILENO, update.data(), update.size()) < 0) _exit(1);
  }
}

// The colour chart waiting for a key in a pseudo-terminal of 80 x 24, paired
// run by run with a bare loop that only polls its terminal, sleeping as
// often as the chart slept in the run before (its voluntary switches: the
// involuntary ones are the scheduler's, which the loop meets too): the
// share of one core each takes (medians), the chart's against the goal,
// how often each slept and switched, and the bytes the chart sent a second;
// beside them the same loop sending the chart's bytes (writing_loop).
void BM_IdleChartBesideABarePollLoop(benchmark::State& state) {
  const std::string folder = temporary_folder();
  constexpr int kColumns = 80, kRows = 24;
  constexpr double kWindow = 10.0;
  std::vector<double> chart, loop, writing_loop, chart_wakes, loop_wakes, chart_sleeps, loop_sleeps, chart_bytes;
  for (auto _ : state) {
    const IdleCost c = idle_cost(kColumns, kRows, 8.0, kWindow, [&] { exec_chart(folder, true); });
    const int period_ms = c.sleeps_per_s > 1 ? int(1000.0 / c.sleeps_per_s) : 1000;
    const IdleCost l = idle_cost(kColumns, kRows, 1.0, kWindow, [&] { bare_poll_loop(period_ms, 0); });
    // The same loop sending as many bytes as the chart did at each wake:
    // the floor of an animation this often and this large.
    const size_t bytes_per_wake = c.sleeps_per_s > 1 ? size_t(double(c.sent.bytes) / kWindow / c.sleeps_per_s) : 0;
    const IdleCost w = idle_cost(kColumns, kRows, 1.0, kWindow, [&] { bare_poll_loop(period_ms, bytes_per_wake); });
    chart.push_back(c.share);
    loop.push_back(l.share);
    writing_loop.push_back(w.share);
    chart_wakes.push_back(c.wakes_per_s);
    loop_wakes.push_back(l.wakes_per_s);
    chart_sleeps.push_back(c.sleeps_per_s);
    loop_sleeps.push_back(l.sleeps_per_s);
    chart_bytes.push_back(double(c.sent.bytes) / kWindow);
  }
  std::filesystem::remove_all(folder);
  state.counters["chart_cpu_percent"] = 100 * median(chart);
  state.counters["loop_cpu_percent"] = 100 * median(loop);
  state.counters["writing_loop_cpu_percent"] = 100 * median(writing_loop);
  state.counters["chart_vs_goal"] = median(chart) / kIdleChartGoal;
  state.counters["chart_wakes_per_s"] = median(chart_wakes);
  state.counters["loop_wakes_per_s"] = median(loop_wakes);
  state.counters["chart_sleeps_per_s"] = median(chart_sleeps);
  state.counters["loop_sleeps_per_s"] = median(loop_sleeps);
  state.counters["chart_bytes_per_s"] = median(chart_bytes);
}
BENCHMARK(BM_IdleChartBesideABarePollLoop)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
