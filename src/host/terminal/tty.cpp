#include "host/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "host/terminal/escapes.h"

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
char g_crash_bytes[128];
size_t g_crash_length = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_stop(int sig) { g_stop_signal = sig; }
void on_suspend(int) { g_suspend = 1; }
void on_resize(int) { g_resized = 1; }

void on_crash(int sig) {
  // Only async-signal-safe calls: write and tcsetattr. Then the default
  // action (SA_RESETHAND) ends the process as the crash would have.
  if (g_crash_fd >= 0) {
    ssize_t ignored = write(g_crash_fd, g_crash_bytes, g_crash_length);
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
  for (int sig : kStopSignals) install(sig, on_stop, 0);
  install(SIGTSTP, on_suspend, 0);
  install(SIGWINCH, on_resize, 0);
  install(SIGCONT, on_resize, 0);
  for (int sig : kCrashSignals) install(sig, on_crash, SA_RESETHAND | SA_NODEFER);
}

void remove_handlers() {
  for (int sig : kStopSignals) restore_default(sig);
  for (int sig : kCrashSignals) restore_default(sig);
  restore_default(SIGTSTP);
  restore_default(SIGWINCH);
  restore_default(SIGCONT);
}

}  // namespace

std::string take_sequence() {
  return set_mode(DecMode::kAlternateScreen) + std::string(kEraseDisplay) + reset_mode(DecMode::kCursorVisible) +
         set_mode(DecMode::kMouseButtons) + set_mode(DecMode::kMouseSgr);
}

std::string give_back_sequence() {
  return reset_mode(DecMode::kSynchronizedOutput) + reset_mode(DecMode::kMouseSgr) +
         reset_mode(DecMode::kMouseButtons) + std::string(kSgrReset) + cursor_style(CursorStyle::kDefault) +
         set_mode(DecMode::kCursorVisible) + reset_mode(DecMode::kAlternateScreen);
}

TerminalSession::TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  have_saved_ = tcgetattr(in_fd_, &saved_) == 0;
}

TerminalSession::~TerminalSession() { give_back(); }

void TerminalSession::take() {
  if (taken_) return;
  std::string bytes = give_back_sequence();
  if (bytes.size() < sizeof g_crash_bytes) {
    std::memcpy(g_crash_bytes, bytes.data(), bytes.size());
    g_crash_length = bytes.size();
  }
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
  write_all(give_back_sequence());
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
  for (int sig : kStopSignals) sigaddset(&block, sig);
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
  // The session of a terminal can be asked only through the controlling one.
  if (tcgetsid(out_fd) < 0) return answers;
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
  tcsetattr(fd, TCSANOW, &quiet);
  if (TerminalSession(fd, fd).write_all(questions)) {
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
  close(fd);
  return answers;
}

}  // namespace pigmento::terminal
