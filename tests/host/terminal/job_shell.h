// A job-control shell in miniature, for runs of `pigmento` as a job: a
// session of its own on a new pseudo-terminal, the job in a process group
// of its own, started in the foreground or the background, then brought
// there (fg), continued there (bg) or signalled, as a shell does. The shell
// reports what waitpid sees of the job (stopped by which signal, ended)
// with the terminal's modes at that moment, and then, as bash does, takes
// the terminal back and sets its own modes when the job stops. That it was
// continued is not reported: waitpid may never see it, when the job stops
// again or ends first.
//
// Everything the job writes is read here into a terminal in memory, and a
// device-attributes request (the end of the colour questions) is answered
// as a terminal would, unless told not to. Waits are on these observable
// states; the only time limit is the one after which a wait has failed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "virtual_terminal.h"

extern char** environ;

namespace pigmento::terminal::testing {

struct JobEvent {
  enum class Kind { kStopped, kEnded } kind = Kind::kEnded;
  int signal = 0;       // stopped by, or ended by (0: it exited)
  int status = 0;       // exit status
  tcflag_t lflag = 0;   // the terminal's local modes as the job left them
  bool given_back = false;  // ICANON and ECHO set (as the shell had them)
};

inline std::string describe(const JobEvent& e) {
  switch (e.kind) {
    case JobEvent::Kind::kStopped: return "stopped by signal " + std::to_string(e.signal);
    case JobEvent::Kind::kEnded:
      return e.signal != 0 ? "ended by signal " + std::to_string(e.signal) : "exited " + std::to_string(e.status);
  }
  return "?";
}

class JobShell {
 public:
  // `env`: added to this process's environment (NAME=value), replacing the
  // same names.
  JobShell(int columns, int rows, const std::vector<std::string>& argv, const std::vector<std::string>& env,
           const std::string& dir, bool foreground)
      : vt_(rows, columns) {
    winsize size{};
    size.ws_col = uint16_t(columns);
    size.ws_row = uint16_t(rows);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    int commands[2], events[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(events, O_CLOEXEC) != 0) return;
    // Everything the children need, made before fork.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& mine : env)
        if (entry.compare(0, entry.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
      if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(commands[1]);
      close(events[0]);
      run_shell(slave, commands[0], events[1], args.data(), envp.data(), dir.c_str(), foreground);
    }
    close(slave);
    close(commands[0]);
    close(events[1]);
    commands_ = commands[1];
    events_ = events[0];
    fcntl(events_, F_SETFL, fcntl(events_, F_GETFL) | O_NONBLOCK);
  }

  ~JobShell() {
    if (shell_ > 0) {
      kill(shell_, SIGKILL);  // the shell ends the job when it goes (below)
      waitpid(shell_, nullptr, 0);
    }
    if (job_ > 0) kill(-job_, SIGKILL);
    if (master_ >= 0) close(master_);
    if (commands_ >= 0) close(commands_);
    if (events_ >= 0) close(events_);
  }
  JobShell(const JobShell&) = delete;
  JobShell& operator=(const JobShell&) = delete;

  bool started() { return wait_until([this] { return job_ > 0; }); }
  pid_t job() const { return job_; }
  int master() const { return master_; }
  const VirtualTerminal& screen() const { return vt_; }
  const std::string& output() const { return output_; }
  void answer_device_attributes(bool on) { answer_ = on; }

  // fg: the terminal to the job's group, then SIGCONT. bg: SIGCONT alone.
  // signal: kill(job, sig). Each returns once the shell has done it.
  bool fg() { return command('f', 0); }
  bool bg() { return command('b', 0); }
  bool signal(int sig) { return command('k', sig); }
  // A new size: the kernel sends SIGWINCH to the terminal's foreground.
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = uint16_t(columns);
    size.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += size_t(n);
      else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) return;
      else pump(10);
    }
  }
  // Whether what the job writes is read. A terminal that stops reading (a
  // stopped `less`, a frozen ssh) lets its output queue fill, and then every
  // write to it waits.
  void reading(bool on) { reading_ = on; }
  // Fills the terminal's output queue until it takes no more, with bytes
  // terminals ignore (NUL). A first refusal is not yet the end: the kernel
  // moves what was written on to the reading side's line buffer later, by
  // itself, and room comes back. Full for good once that buffer is full
  // too (its 4096 bytes less one) and a write is still refused. False where
  // the terminal cannot be opened, or it never fills.
  bool fill_output() const {
    const char* name = ptsname(master_);
    const int fd = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) return false;
    constexpr int kLineBufferFull = 4095;
    const std::string zeros(4096, '\0');
    bool full = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!full && std::chrono::steady_clock::now() < end) {
      while (write(fd, zeros.data(), zeros.size()) > 0 || errno == EINTR) {
      }
      if (errno != EAGAIN) break;
      int waiting = 0;
      full = ioctl(master_, FIONREAD, &waiting) == 0 && waiting >= kLineBufferFull;
      if (!full) {
        pollfd room{fd, POLLOUT, 0};
        poll(&room, 1, 10);
      }
    }
    close(fd);
    return full;
  }
  // Whether the job holds `sig` blocked now (its signal mask).
  bool holds(int sig) const {
    std::ifstream in("/proc/" + std::to_string(job_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
  }

  // The terminal's modes now (a pseudo-terminal's master reads its slave's).
  termios modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  bool raw() const { return (modes().c_lflag & (ICANON | ECHO | ISIG)) == 0; }

  // The next event, once it comes (kind kEnded with signal -1: none came).
  JobEvent next_event(double seconds = 40) {
    if (!wait_until([this] { return !events_seen_.empty(); }, seconds)) return JobEvent{JobEvent::Kind::kEnded, -1};
    JobEvent e = events_seen_.front();
    events_seen_.pop_front();
    return e;
  }
  bool no_event_yet() const { return events_seen_.empty(); }

  // Reads output and events until `done` holds; false when it does not
  // within `seconds`.
  bool wait_until(const std::function<bool()>& done, double seconds = 40) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      pump(0);
      if (done()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pump(int(std::min<long>(left.count(), 1000)));
    }
  }

  // The screen's text, row by row.
  std::string text() const {
    std::string out;
    for (int r = 0; r < vt_.rows(); ++r) {
      for (int c = 0; c < vt_.columns(); ++c) append_utf8(out, vt_.cell(r, c).glyph);
      out += '\n';
    }
    return out;
  }

 private:
  struct Message {
    char type;  // 'j' job started (value: pid), 'a' command done, 'e' event
    int value;
    JobEvent event;
  };

  static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }

  static void send(int fd, const Message& m) {
    ssize_t ignored = write(fd, &m, sizeof m);  // a pipe: whole, under PIPE_BUF
    (void)ignored;
  }

  // The shell: never returns.
  [[noreturn]] static void run_shell(int tty, int commands, int events, char** argv, char** envp, const char* dir,
                                     bool foreground) {
    setsid();
    ioctl(tty, TIOCSCTTY, 0);
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) std::signal(sig, SIG_IGN);
    termios own{};
    tcgetattr(tty, &own);
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, nullptr);
    const int children = signalfd(-1, &chld, SFD_CLOEXEC);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      if (foreground) tcsetpgrp(tty, getpid());
      for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGCHLD}) std::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) close(tty);
      if (chdir(dir) != 0) _exit(126);
      execve(argv[0], argv, envp);
      _exit(127);
    }
    setpgid(job, job);
    if (foreground) tcsetpgrp(tty, job);
    send(events, {'j', job, {}});
    for (;;) {
      pollfd p[2] = {{commands, POLLIN, 0}, {children, POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      if (p[0].revents != 0) {
        char command[2 * sizeof(int)];
        if (read(commands, command, sizeof command) != ssize_t(sizeof command)) {
          kill(-job, SIGKILL);
          _exit(0);
        }
        int op, value;
        std::memcpy(&op, command, sizeof op);
        std::memcpy(&value, command + sizeof op, sizeof value);
        if (op == 'f') {
          tcsetpgrp(tty, job);
          kill(-job, SIGCONT);
        } else if (op == 'b') {
          kill(-job, SIGCONT);
        } else if (op == 'k') {
          kill(job, value);
        }
        send(events, {'a', op, {}});
      }
      if (p[1].revents != 0) {
        signalfd_siginfo info;
        ssize_t ignored = read(children, &info, sizeof info);
        (void)ignored;
        int status = 0;
        pid_t r;
        while ((r = waitpid(job, &status, WNOHANG | WUNTRACED)) == job) {
          JobEvent e;
          termios now{};
          tcgetattr(tty, &now);
          e.lflag = now.c_lflag;
          e.given_back = (now.c_lflag & (ICANON | ECHO)) == (own.c_lflag & (ICANON | ECHO));
          if (WIFSTOPPED(status)) {
            e.kind = JobEvent::Kind::kStopped;
            e.signal = WSTOPSIG(status);
          } else {
            e.kind = JobEvent::Kind::kEnded;
            e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
          }
          send(events, {'e', 0, e});
          // The terminal back to the shell, in its own modes.
          tcsetpgrp(tty, getpgrp());
          tcsetattr(tty, TCSANOW, &own);
          if (e.kind == JobEvent::Kind::kEnded) {
            // Output after the end stays readable: the master is the test's.
            for (;;) pause();
          }
        }
      }
    }
  }

  // Each device-attributes request answered once, as a terminal does (the
  // ones that came while answering was off, once it is on).
  void answer_requests() {
    if (!answer_) return;
    for (size_t at = output_.find("\x1b[c", scanned_to_); at != std::string::npos; at = output_.find("\x1b[c", at + 3)) {
      const char reply[] = "\x1b[?62;22c";
      ssize_t ignored = write(master_, reply, sizeof reply - 1);
      (void)ignored;
    }
    scanned_to_ = output_.size() >= 2 ? output_.size() - 2 : 0;
  }

  bool command(int op, int value) {
    char bytes[2 * sizeof(int)];
    std::memcpy(bytes, &op, sizeof op);
    std::memcpy(bytes + sizeof op, &value, sizeof value);
    if (write(commands_, bytes, sizeof bytes) != ssize_t(sizeof bytes)) return false;
    acks_ = 0;
    return wait_until([this] { return acks_ > 0; });
  }

  // Reads what is there, waiting up to timeout_ms for something to come.
  void pump(int timeout_ms) {
    answer_requests();
    pollfd p[2] = {{reading_ ? master_ : -1, POLLIN, 0}, {events_, POLLIN, 0}};
    if (poll(p, 2, timeout_ms) <= 0) return;
    char buffer[65536];
    while (reading_) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, size_t(n));
      vt_.feed(std::string_view(buffer, size_t(n)));
    }
    answer_requests();
    Message m;
    while (read(events_, &m, sizeof m) == ssize_t(sizeof m)) {
      if (m.type == 'j') job_ = m.value;
      if (m.type == 'a') ++acks_;
      if (m.type == 'e') events_seen_.push_back(m.event);
    }
  }

  VirtualTerminal vt_;
  int master_ = -1, commands_ = -1, events_ = -1;
  pid_t shell_ = -1, job_ = -1;
  int acks_ = 0;
  bool answer_ = true;
  bool reading_ = true;
  size_t scanned_to_ = 0;
  std::string output_;
  std::deque<JobEvent> events_seen_;
};

}  // namespace pigmento::terminal::testing
