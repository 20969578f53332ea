// Whole-process benchmarks of `pigmento` as a Linux user runs it:
// - a command-line run with standard output to a file, timed beside
//   `tput setaf 1` (the ratio is the counter vs_tput);
// - the colour chart open in a pseudo-terminal of 80 x 50, waiting for a
//   key: the share of one core the process uses over 10 seconds, and the
//   bytes it sends meanwhile.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs argv with standard output to `out_path`, in `folder`, with the
// machine kept in `folder`; returns wall seconds.
double run_process(const std::vector<std::string>& args, const std::string& folder, const std::string& out_path) {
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
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  char cwd[4096];
  std::string old = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  if (chdir(folder.c_str()) != 0) return 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  if (chdir(old.c_str()) != 0) return 0;
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CommandLineRunBesideTput(benchmark::State& state) {
  const std::string folder = temporary_folder();
  const std::string out = folder + "/out";
  const std::vector<std::string> pigmento = {kPigmento, "HI", "!0", "R33",
                                             "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"};
  const std::vector<std::string> tput = {"tput", "setaf", "1"};
  double pigmento_total = 0, tput_total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    pigmento_total += run_process(pigmento, folder, out);
    state.PauseTiming();
    tput_total += run_process(tput, folder, out);
    state.ResumeTiming();
    ++runs;
  }
  state.counters["pigmento_ms"] = 1000.0 * pigmento_total / double(runs);
  state.counters["tput_ms"] = 1000.0 * tput_total / double(runs);
  state.counters["vs_tput"] = tput_total > 0 ? pigmento_total / tput_total : 0;
}
BENCHMARK(BM_CommandLineRunBesideTput)->Unit(benchmark::kMillisecond)->Iterations(50);

// CPU time of a process so far, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Reads what the pseudo-terminal shows for `seconds`; returns the bytes.
size_t drain(int master, double seconds) {
  size_t total = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (poll(&p, 1, left > 0 ? left : 0) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      total += size_t(n);
    }
  }
  return total;
}

void BM_InteractiveWaitingCpuShare(benchmark::State& state) {
  const std::string folder = temporary_folder();
  double share = 0, bytes_per_second = 0;
  for (auto _ : state) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 50;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      setenv("XDG_STATE_HOME", folder.c_str(), 1);
      if (chdir(folder.c_str()) != 0) _exit(127);
      execl(kPigmento, kPigmento, static_cast<char*>(nullptr));
      _exit(127);
    }
    drain(master, 8.0);  // title page and intro
    const double window = 10.0;
    double cpu_before = cpu_seconds(pid);
    size_t sent = drain(master, window);
    double cpu_after = cpu_seconds(pid);
    share = (cpu_after - cpu_before) / window;
    bytes_per_second = double(sent) / window;
    ssize_t ignored = write(master, "\x1b", 1);  // Esc: cancel
    (void)ignored;
    drain(master, 1.0);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
  }
  state.counters["cpu_share"] = share;
  state.counters["bytes_per_s"] = bytes_per_second;
}
BENCHMARK(BM_InteractiveWaitingCpuShare)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
