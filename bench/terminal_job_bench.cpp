// Stress loops of the colour chart as a job of a job-control shell (the
// test's miniature shell, tests/host/terminal/job_shell.h), and the time SIGTERM
// takes to end it at terminal sizes up to 65535 x 65535.
//
//   build/bench/terminal_job_bench [RUNS [WORKERS [SIZES]]]
//
// (default 300 runs, 4 workers; SIZES 0 leaves the SIGTERM timings out).
//
// Each run starts the chart in the foreground or the background, makes three
// moves (fg, bg, kill -TSTP/-TTIN/-TTOU/-STOP/-CONT) at random moments, 0 to
// 30 ms apart and without waiting for anything between them, then brings it
// to the foreground and checks what the user would see. Counted as faults:
// - not taken: in the foreground at the end, the chart is not running raw on
//   the alternate screen with mouse reporting;
// - stopped raw: a stop the chart sees coming (SIGTSTP, SIGTTIN, SIGTTOU)
//   found the terminal not given back;
// - read in the background: a stop by SIGTTIN the kernel sent (the chart
//   read the terminal from the background);
// - bad end: Esc did not end it with status 0 and the terminal given back.
// Then SIGTERM at each size, after the frame for it is drawn: the median
// milliseconds from the signal to the end, and the runs not ended by it.
// Last SIGTERM, SIGINT and SIGHUP to a chart whose terminal has stopped
// reading (its output queue full, a frame to draw): the time to the end,
// which must stay under 100 ms.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "job_shell.h"

namespace {

using pigmento::terminal::testing::JobEvent;
using pigmento::terminal::testing::JobShell;

constexpr int kColumns = 100, kRows = 60;

struct Counts {
  int runs = 0, not_taken = 0, stopped_raw = 0, read_in_background = 0, bad_end = 0, hung = 0;
};

std::string temporary_folder() {
  char pattern[] = "/tmp/pigmento-jobbench-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "/tmp";
}

std::vector<std::string> env_for(const std::string& dir) {
  return {"XDG_STATE_HOME=" + dir + "/state", "TERM=xterm-256color", "COLORTERM=truecolor"};
}

std::vector<std::string> chart(const std::string& dir) {
  return {PIGMENTO_BINARY, "--machine", dir + "/machine.json"};
}

bool chart_taken(const JobShell& sh) {
  return sh.raw() && sh.screen().alternate_screen() && sh.screen().mouse_mode() != 0 &&
         sh.text().find("COMMAND-LINE HELP") != std::string::npos;
}

bool screen_given_back(const JobShell& sh) { return !sh.screen().alternate_screen() && sh.screen().mouse_mode() == 0; }

// Events that have come, checked as they come.
// `sent_ttin`: a SIGTTIN of kill's may find the handlers out (the terminal
// given back meanwhile) and stop the process itself.
void check_events(JobShell& sh, Counts& c, bool sent_ttin, bool* stopped, bool* ended, std::string& story) {
  while (!sh.no_event_yet()) {
    const JobEvent e = sh.next_event(0);
    story += " [" + describe(e) + "]";
    if (e.kind == JobEvent::Kind::kStopped) {
      *stopped = true;
      if ((e.signal == SIGTSTP || e.signal == SIGTTIN || e.signal == SIGTTOU) && !e.given_back) ++c.stopped_raw;
      if (e.signal == SIGTTIN && !sent_ttin) ++c.read_in_background;
    } else {
      *ended = true;
    }
  }
}

void one_run(std::mt19937& rng, Counts& c) {
  const std::string dir = temporary_folder();
  const bool foreground = rng() % 2 == 0;
  {
    JobShell sh(kColumns, kRows, chart(dir), env_for(dir), dir, foreground);
    ++c.runs;
    if (!sh.started()) {
      ++c.hung;
      std::filesystem::remove_all(dir);
      return;
    }
    bool stopped = false, ended = false, sent_ttin = false;
    std::string story = foreground ? "fg start" : "bg start";
    const Counts before = c;
    for (int move = 0; move < 3; ++move) {
      sh.wait_until([] { return false; }, double(rng() % 31) / 1000.0);  // reads output meanwhile
      check_events(sh, c, sent_ttin, &stopped, &ended, story);
      const unsigned move_kind = rng() % 7;
      static const char* const kNames[] = {"fg", "bg", "TSTP", "TTIN", "TTOU", "STOP", "CONT"};
      story += std::string(", ") + kNames[move_kind];
      switch (move_kind) {
        case 0: sh.fg(); break;
        case 1: sh.bg(); break;
        case 2: sh.signal(SIGTSTP); break;
        case 3:
          sh.signal(SIGTTIN);
          sent_ttin = true;
          break;
        case 4: sh.signal(SIGTTOU); break;
        case 5: sh.signal(SIGSTOP); break;
        case 6: sh.signal(SIGCONT); break;
      }
    }
    sh.fg();
    // Taken again in the foreground; stops that come meanwhile are looked
    // at, and answered by fg as a user would.
    const bool taken = sh.wait_until(
        [&] {
          check_events(sh, c, sent_ttin, &stopped, &ended, story);
          if (stopped) {
            stopped = false;
            sh.fg();
          }
          return ended || chart_taken(sh);
        },
        30);
    if (!taken || ended) {
      ++c.not_taken;
    } else {
      sh.type("\x1b");
      JobEvent end;
      bool done = false;
      while (!done) {
        end = sh.next_event(30);
        if (end.kind == JobEvent::Kind::kEnded) done = true;
        if (end.kind == JobEvent::Kind::kStopped) sh.fg();
      }
      if (end.signal == -1) ++c.hung;
      else if (end.signal != 0 || end.status != 0 || !end.given_back || !sh.wait_until([&] { return screen_given_back(sh); }, 10))
        ++c.bad_end;
    }
    if (c.not_taken + c.stopped_raw + c.read_in_background + c.bad_end + c.hung !=
        before.not_taken + before.stopped_raw + before.read_in_background + before.bad_end + before.hung)
      std::fprintf(stderr, "fault: %s; at the end raw %d, alternate screen %d, mouse %d\n", story.c_str(), sh.raw(),
                   sh.screen().alternate_screen(), sh.screen().mouse_mode());
  }
  std::filesystem::remove_all(dir);
}

// Milliseconds from `sig` to the end of the chart, once `prepare` has set
// it up (false: it could not); -1: not ended by it.
double ms_to_end(int sig, const std::function<bool(JobShell&)>& prepare) {
  const std::string dir = temporary_folder();
  double ms = -1;
  {
    JobShell sh(kColumns, kRows, chart(dir), env_for(dir), dir, true);
    if (sh.started() && sh.wait_until([&] { return chart_taken(sh); }) && prepare(sh)) {
      const auto start = std::chrono::steady_clock::now();
      sh.signal(sig);
      const JobEvent end = sh.next_event(60);
      if (end.kind == JobEvent::Kind::kEnded && end.signal == sig)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  std::filesystem::remove_all(dir);
  return ms;
}

// SIGTERM at a size, after the frame for it is drawn.
double term_at(int columns, int rows) {
  return ms_to_end(SIGTERM, [&](JobShell& sh) {
    const size_t mark = sh.output().size();
    sh.resize(columns, rows);
    sh.wait_until([&] { return sh.output().size() > mark + 1000; });
    return true;
  });
}

// `sig` to the chart whose terminal reads nothing (its output queue full,
// a frame to draw).
double stalled_at(int sig) {
  return ms_to_end(sig, [](JobShell& sh) {
    sh.reading(false);
    if (!sh.fill_output()) return false;
    sh.resize(kColumns - 10, kRows);
    return true;
  });
}

// SIGTERM, SIGINT and SIGHUP to a chart whose terminal stopped reading:
// the median and the longest time to the end, and the runs over 100 ms or
// not ended by the signal.
int stalled_terminal_timings() {
  int faults = 0;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    std::vector<double> ms;
    for (int i = 0; i < 10; ++i) {
      const double t = stalled_at(sig);
      if (t < 0 || t > 100) ++faults;
      if (t >= 0) ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("signal %d, terminal reading nothing: median %.1f ms, longest %.1f ms over %zu runs\n", sig,
                ms.empty() ? -1.0 : ms[ms.size() / 2], ms.empty() ? -1.0 : ms.back(), ms.size());
  }
  std::printf("stalled-terminal runs over 100 ms or not ended by the signal: %d\n", faults);
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 300;
  const int workers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
  const bool sizes_too = argc > 3 ? std::atoi(argv[3]) != 0 : true;
  // Workers in processes of their own, each with its own shells.
  std::vector<int> pipes;
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    if (fork() == 0) {
      close(fds[0]);
      std::mt19937 rng(uint32_t(1234 + w));
      Counts c;
      for (int i = w; i < runs; i += workers) one_run(rng, c);
      if (write(fds[1], &c, sizeof c) != ssize_t(sizeof c)) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    pipes.push_back(fds[0]);
  }
  Counts total;
  for (int fd : pipes) {
    Counts c;
    if (read(fd, &c, sizeof c) == ssize_t(sizeof c)) {
      total.runs += c.runs;
      total.not_taken += c.not_taken;
      total.stopped_raw += c.stopped_raw;
      total.read_in_background += c.read_in_background;
      total.bad_end += c.bad_end;
      total.hung += c.hung;
    }
    close(fd);
  }
  while (wait(nullptr) > 0) {
  }
  std::printf("job-control runs %d: not taken %d, stopped raw %d, read in the background %d, bad end %d, hung %d\n",
              total.runs, total.not_taken, total.stopped_raw, total.read_in_background, total.bad_end, total.hung);

  const struct {
    int columns, rows;
  } sizes[] = {{100, 60}, {5000, 5000}, {20000, 20000}, {65535, 65535}};
  int not_ended = 0;
  for (const auto& s : sizes) {
    if (!sizes_too) break;
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      const double t = term_at(s.columns, s.rows);
      if (t < 0) ++not_ended;
      else ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("SIGTERM at %d x %d: median %.1f ms over %zu runs\n", s.columns, s.rows,
                ms.empty() ? -1.0 : ms[ms.size() / 2], ms.size());
  }
  std::printf("SIGTERM runs not ended by it: %d\n", not_ended);
  const int stalled = sizes_too ? stalled_terminal_timings() : 0;
  const bool faults = total.not_taken + total.stopped_raw + total.read_in_background + total.bad_end + total.hung +
                          not_ended + stalled != 0;
  return faults ? 1 : 0;
}
