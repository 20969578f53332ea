#include "host/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "host/terminal/escapes.h"
#include "host/write_all.h"

namespace pigmento::terminal {

namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_resized = 0;

// For the crash handler: what to write and which modes to put back, fixed
// while the terminal is taken.
int g_crash_fd = -1;
int g_crash_in_fd = -1;
termios g_crash_termios;
char g_crash_bytes[160];
volatile sig_atomic_t g_crash_length = 0;

// Signals from outside whose default action ends the process: the run ends
// in order, the terminal is given back, and the process dies by the signal.
// SIGPIPE is not one: the terminal host ignores it (a write to a closed
// pipe fails instead).
constexpr int kStopSignals[] = {
    SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults of the process itself: the handler gives the terminal back at once.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ};

// The stop signals with the real-time ones, which end the process too
// (their numbers are known only at run time).
template <typename F>
void for_each_stop_signal(F f) {
  for (int sig : kStopSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// What the crash handler writes: the give-back sequence of now.
void arm_crash_bytes(const std::string& bytes) {
  g_crash_length = 0;
  const size_t n = std::min(bytes.size(), sizeof g_crash_bytes);
  std::memcpy(g_crash_bytes, bytes.data(), n);
  g_crash_length = sig_atomic_t(n);
}

void on_stop(int sig) { g_stop_signal = sig; }
void on_suspend(int) { g_suspend = 1; }
void on_resize(int) { g_resized = 1; }

void on_crash(int sig) {
  // Only async-signal-safe calls: write and tcsetattr. Then the default
  // action (SA_RESETHAND) ends the process as the crash would have.
  if (g_crash_fd >= 0) {
    ssize_t ignored = write(g_crash_fd, g_crash_bytes, size_t(g_crash_length));
    (void)ignored;
    tcsetattr(g_crash_in_fd, TCSAFLUSH, &g_crash_termios);
  }
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;  // no SA_RESTART: a wait returns at once
  sigaction(sig, &sa, nullptr);
}

void restore_default(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void install_handlers() {
  for_each_stop_signal([](int sig) { install(sig, on_stop, 0); });
  install(SIGTSTP, on_suspend, 0);
  install(SIGWINCH, on_resize, 0);
  install(SIGCONT, on_resize, 0);
  for (int sig : kCrashSignals) install(sig, on_crash, SA_RESETHAND | SA_NODEFER);
}

void remove_handlers() {
  for_each_stop_signal(restore_default);
  for (int sig : kCrashSignals) restore_default(sig);
  restore_default(SIGTSTP);
  restore_default(SIGWINCH);
  restore_default(SIGCONT);
}

}  // namespace

std::string take_sequence() {
  // Alt commands are the chart's: Alt comes as an Esc prefix, which every
  // terminal can send (xterm's default sets the eighth bit instead). The
  // request goes first, so the answer says how the user had it.
  return set_mode(DecMode::kAlternateScreen) + std::string(kEraseDisplay) + reset_mode(DecMode::kCursorVisible) +
         set_mode(DecMode::kMouseButtons) + set_mode(DecMode::kMouseSgr) + request_mode(DecMode::kMetaSendsEscape) +
         set_mode(DecMode::kMetaSendsEscape);
}

std::string give_back_sequence(std::optional<ModeState> meta_escape_found) {
  // Mode 1036 goes back off where it was off, and where the terminal never
  // said: off is every terminal's default. Set, fixed or unknown to the
  // terminal, it is left alone.
  const bool meta_off = !meta_escape_found || *meta_escape_found == ModeState::kReset;
  return reset_mode(DecMode::kSynchronizedOutput) + reset_mode(DecMode::kMouseSgr) +
         reset_mode(DecMode::kMouseButtons) + (meta_off ? reset_mode(DecMode::kMetaSendsEscape) : std::string()) +
         std::string(kSgrReset) + cursor_style(CursorStyle::kDefault) + set_mode(DecMode::kCursorVisible) +
         reset_mode(DecMode::kAlternateScreen);
}

TerminalSession::TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  have_saved_ = tcgetattr(in_fd_, &saved_) == 0;
}

TerminalSession::~TerminalSession() { give_back(); }

void TerminalSession::take() {
  if (taken_) return;
  meta_escape_found_.reset();  // asked again below
  arm_crash_bytes(give_back_sequence(meta_escape_found_));
  g_crash_termios = saved_;
  g_crash_in_fd = in_fd_;
  install_handlers();
  if (have_saved_) {
    termios raw = saved_;
    // Every key reaches the program, Ctrl-C and Ctrl-Z included.
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSAFLUSH, &raw);
  }
  g_crash_fd = out_fd_;
  write_all(take_sequence());
  taken_ = true;
}

void TerminalSession::give_back() {
  if (!taken_) return;
  write_all(give_back_sequence(meta_escape_found_));
  if (have_saved_) tcsetattr(in_fd_, TCSAFLUSH, &saved_);
  g_crash_fd = -1;
  remove_handlers();
  taken_ = false;
}

void TerminalSession::suspend_process() {
  give_back();
  // SIGSTOP rather than SIGTSTP again: the kernel drops SIGTSTP for a
  // process group that no shell with job control looks after, and the
  // user asked to stop all the same.
  raise(SIGSTOP);  // here until SIGCONT
  take();
  g_resized = 1;  // redraw everything
}

void TerminalSession::mode_reported(int mode, ModeState state) {
  if (mode != int(DecMode::kMetaSendsEscape) || !taken_ || meta_escape_found_) return;
  meta_escape_found_ = state;
  arm_crash_bytes(give_back_sequence(meta_escape_found_));
}

bool TerminalSession::alt_sends_escape() const {
  return meta_escape_found_ && (*meta_escape_found_ == ModeState::kSet || *meta_escape_found_ == ModeState::kReset ||
                                *meta_escape_found_ == ModeState::kPermanentlySet);
}

void TerminalSession::size(int* columns, int* rows) const {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    *columns = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *columns = 80;
    *rows = 24;
  }
}

bool TerminalSession::write_all(std::string_view bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // someone left the terminal non-blocking
        pollfd p{out_fd_, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool TerminalSession::wait_input(int timeout_ms) const {
  // The signals are held off between the look at the flags and the wait, so
  // one that comes in between still ends the wait.
  sigset_t block, old;
  sigemptyset(&block);
  for_each_stop_signal([&block](int sig) { sigaddset(&block, sig); });
  sigaddset(&block, SIGTSTP);
  sigaddset(&block, SIGWINCH);
  sigaddset(&block, SIGCONT);
  sigprocmask(SIG_BLOCK, &block, &old);
  bool ready = false;
  if (!g_stop_signal && !g_suspend && !g_resized) {
    pollfd p{in_fd_, POLLIN, 0};
    timespec ts{timeout_ms / 1000, long(timeout_ms % 1000) * 1000000L};
    int r = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &ts, &old);
    ready = r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ready;
}

long TerminalSession::read_input(char* buffer, size_t size) const {
  for (;;) {
    ssize_t n = read(in_fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : long(n);
  }
}

SignalFlags TerminalSession::take_signals() {
  SignalFlags f;
  f.stop_signal = g_stop_signal;
  f.suspend = g_suspend != 0;
  f.resized = g_resized != 0;
  g_suspend = 0;
  g_resized = 0;
  return f;
}

void TerminalSession::die_by(int signal_number) {
  restore_default(signal_number);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

std::string ask_terminal(int out_fd, std::string_view questions, bool (*complete)(std::string_view),
                         int timeout_ms) {
  std::string answers;
  // The session of a terminal can be asked only through the controlling
  // one, and only from the foreground: a background job that read from it
  // or set its modes would be stopped.
  if (tcgetsid(out_fd) < 0 || tcgetpgrp(out_fd) != getpgrp()) return answers;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return answers;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return answers;
  }
  // Not raw: the keys that make signals keep doing so. Keys typed ahead of
  // the answers are read with them (and lost): no terminal can take them back.
  termios quiet = saved;
  quiet.c_lflag &= tcflag_t(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  // A signal that would end or stop the process waits until the modes are
  // back, and then does so.
  sigset_t held, old_mask;
  sigemptyset(&held);
  for_each_stop_signal([&held](int sig) { sigaddset(&held, sig); });
  sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &old_mask);
  tcsetattr(fd, TCSANOW, &quiet);
  if (host::write_all(fd, questions)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!complete(answers)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int r = poll(&p, 1, int(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char buffer[512];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      answers.append(buffer, size_t(n));
    }
  }
  tcsetattr(fd, TCSANOW, &saved);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  close(fd);
  return answers;
}

}  // namespace pigmento::terminal
