#include "host/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "host/terminal/escapes.h"

// The sanitizers' runtime, where one is linked in (a sanitizer build): the
// function it calls before it ends the process on a report or its memory
// limit. Weak, so that other builds have none.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace pigmento::terminal {

namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_resized = 0;

// For the crash handler: what to write and which modes to put back, fixed
// while the terminal is taken.
int g_crash_fd = -1;
int g_crash_in_fd = -1;
termios g_crash_termios;
char g_crash_bytes[512];  // the Linux console's palette back too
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
// Signals whose default action stops the process: the loop gives the
// terminal back first. SIGTTIN and SIGTTOU come from the kernel to a
// background job that reads the terminal or sets its modes, or from kill.
constexpr int kSuspendSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The stop signals with the real-time ones, which end the process too
// (their numbers are known only at run time).
template <typename F>
void for_each_stop_signal(F f) {
  for (int sig : kStopSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// What every give-back writes first (TerminalSession::give_back_also).
std::string g_back_first;

// What the crash handler writes: the give-back sequence of now.
void arm_crash_bytes(const std::string& sequence) {
  g_crash_length = 0;
  const std::string bytes = g_back_first + sequence;
  const size_t n = std::min(bytes.size(), sizeof g_crash_bytes);
  std::memcpy(g_crash_bytes, bytes.data(), n);
  g_crash_length = sig_atomic_t(n);
}

void on_stop(int sig) { g_stop_signal = sig; }
void on_suspend(int) { g_suspend = 1; }
void on_continue(int) { g_continued = 1; }
void on_resize(int) { g_resized = 1; }

// Writes the give-back to the non-blocking `fd` at once. Where the
// terminal does not take it whole (it has stopped reading, and the chart's
// output fills its queue), what it has not read yet makes way for it: CAN
// first, which ends an escape sequence it got only part of. Only
// async-signal-safe calls: the crash handler's way out too.
void write_making_way(int fd, const char* bytes, size_t length) {
  if (write(fd, bytes, length) == ssize_t(length)) return;
  tcflush(fd, TCOFLUSH);
  static const char kCancel = '\x18';
  if (write(fd, &kCancel, 1) == 1) {
    ssize_t ignored = write(fd, bytes, length);
    (void)ignored;
  }
}

// Only async-signal-safe calls: write, tcflush and tcsetattr.
void give_back_at_death() {
  if (g_crash_fd < 0) return;
  write_making_way(g_crash_fd, g_crash_bytes, size_t(g_crash_length));
  tcsetattr(g_crash_in_fd, TCSAFLUSH, &g_crash_termios);
}

void on_crash(int sig) {
  // Then the default action (SA_RESETHAND) ends the process as the crash
  // would have.
  give_back_at_death();
  raise(sig);
}

// A sanitizer's report (or its memory limit) ends the process with _exit,
// past every handler: it calls this first.
void register_sanitizer_death() {
  static bool registered = false;
  if (registered || __sanitizer_set_death_callback == nullptr) return;
  __sanitizer_set_death_callback(give_back_at_death);
  registered = true;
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
  for (int sig : kSuspendSignals) install(sig, on_suspend, 0);
  install(SIGWINCH, on_resize, 0);
  install(SIGCONT, on_continue, 0);
  for (int sig : kCrashSignals) install(sig, on_crash, SA_RESETHAND | SA_NODEFER);
}

void remove_handlers() {
  for_each_stop_signal(restore_default);
  for (int sig : kCrashSignals) restore_default(sig);
  for (int sig : kSuspendSignals) restore_default(sig);
  restore_default(SIGWINCH);
  restore_default(SIGCONT);
}

// Every signal the loop acts on.
sigset_t loop_signals() {
  // Made once: the chart waits with it dozens of times a second.
  static const sigset_t kSet = [] {
    sigset_t set;
    sigemptyset(&set);
    for_each_stop_signal([&set](int sig) { sigaddset(&set, sig); });
    for (int sig : kSuspendSignals) sigaddset(&set, sig);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCONT);
    return set;
  }();
  return kSet;
}

// Whether `fd` is this process's controlling terminal and another process
// group has its foreground (a terminal of no session of ours has none).
bool in_background(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground >= 0 && foreground != getpgrp();
}

// Returns once the process is in the foreground of the terminal on `fd`. Till
// then it is stopped as the kernel stops a background job that sets a
// terminal's modes: by SIGTTOU, at its default action meanwhile, to the
// whole process group, and the shell says so ("Stopped (tty output)"). False
// when a signal to end the run came first, or when the terminal cannot be
// had: a process group no shell looks after (orphaned) gets EIO instead.
bool wait_foreground(int fd) {
  if (!in_background(fd)) return true;
  struct sigaction fallback, own;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGTTOU, &fallback, &own);
  sigset_t ttou, old_mask;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_UNBLOCK, &ttou, &old_mask);
  termios modes;
  bool ok = tcgetattr(fd, &modes) == 0;
  // The modes set are the ones in force: nothing changes. After the shell's
  // SIGCONT the call returns EINTR (or starts again by itself where no
  // handler is installed) and the kernel looks again.
  while (ok && g_stop_signal == 0 && in_background(fd)) {
    if (tcsetattr(fd, TCSANOW, &modes) == 0) break;  // in the foreground by now
    ok = errno == EINTR;
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTTOU, &own, nullptr);
  return ok && g_stop_signal == 0;
}

// tcsetattr, again after an interruption (TCSAFLUSH waits for the output
// to drain, which a signal cuts short). Once a signal to end the run has
// come, the output is not waited for: a terminal that has stopped reading
// would never drain it.
bool set_modes(int fd, const termios& modes) {
  while (g_stop_signal == 0) {
    if (tcsetattr(fd, TCSAFLUSH, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
  tcflush(fd, TCIFLUSH);
  return tcsetattr(fd, TCSANOW, &modes) == 0;
}

// Waits until the terminal on `fd` has room for output, or a signal to end
// the run comes (held off between the look at the flag and the wait, so
// one that comes in between still ends it). False once one has come.
bool wait_for_room(int fd) {
  const sigset_t block = loop_signals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  if (g_stop_signal == 0) {
    pollfd p{fd, POLLOUT, 0};
    ppoll(&p, 1, nullptr, &old);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return g_stop_signal == 0;
}

// Writes all of `bytes`. Where a write is cut short (a signal, a short
// write) or the terminal is full (a non-blocking `fd`), `go_on(cut)` says
// whether to go on, after waiting for room as it likes where it was full.
// False where not everything went.
template <typename GoOn>
bool write_while(int fd, std::string_view bytes, GoOn go_on) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      if (done < bytes.size() && !go_on(true)) return false;
      continue;
    }
    if (n == 0) errno = EIO;
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (!go_on(errno == EINTR)) return false;
  }
  return true;
}

// Writes all of `bytes`, waiting for room in the terminal while no signal
// to end the run has come; once one has, what the terminal does not take
// at once is dropped.
bool write_until_stopped(int fd, std::string_view bytes) {
  return write_while(fd, bytes, [fd](bool cut) { return g_stop_signal == 0 && (cut || wait_for_room(fd)); });
}

// A descriptor of the terminal on `fd` of this process's own, non-blocking:
// a full terminal then makes a write return, not wait, and the flag is not
// the other programs' (a shared descriptor's flags are theirs too). -1
// where the terminal cannot be opened again.
int own_nonblocking(int fd) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  int own = open(proc.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[256];
  if (own < 0 && ttyname_r(fd, name, sizeof name) == 0) own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return own;
}

// Holds SIGTTOU while it lives: the terminal's modes and screen are then
// given back from the background too, where the kernel would otherwise stop
// the process first.
class HoldTtou {
 public:
  HoldTtou() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldTtou() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HoldTtou(const HoldTtou&) = delete;
  HoldTtou& operator=(const HoldTtou&) = delete;

 private:
  sigset_t old_;
};

// Whether a signal is waiting on the signal descriptor `signals` (-1: none
// can be told).
bool signal_waiting(const pollfd& p) { return p.fd >= 0 && (p.revents & POLLIN) != 0; }

// Writes all of `bytes` to the non-blocking `fd`, waiting for room until a
// signal is held on `signals`.
bool write_until_signalled(int fd, int signals, std::string_view bytes) {
  return write_while(fd, bytes, [fd, signals](bool cut) {
    if (cut) return true;
    pollfd p[2] = {{fd, POLLOUT, 0}, {signals, POLLIN, 0}};
    return (poll(p, 2, -1) >= 0 || errno == EINTR) && !signal_waiting(p[1]);
  });
}

// The terminal's answers on `fd` until `complete` holds for them, timeout_ms
// passes or a signal is held on `signals`.
std::string read_answers(int fd, int signals, bool (*complete)(std::string_view), int timeout_ms) {
  std::string answers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!complete(answers)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
    const int r = poll(p, 2, int(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || signal_waiting(p[1])) break;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    answers.append(buffer, size_t(n));
  }
  return answers;
}

}  // namespace

std::string take_sequence(bool ask) {
  // Alt commands are the chart's: Alt comes as an Esc prefix, which every
  // terminal can send (xterm's default sets the eighth bit instead). The
  // request goes first, so the answer says how the user had it.
  return set_mode(DecMode::kAlternateScreen) + std::string(kEraseDisplay) + reset_mode(DecMode::kCursorVisible) +
         set_mode(DecMode::kMouseButtons) + set_mode(DecMode::kMouseSgr) +
         (ask ? request_mode(DecMode::kMetaSendsEscape) : std::string()) + set_mode(DecMode::kMetaSendsEscape);
}

std::string give_back_sequence(std::optional<ModeState> meta_escape_found, bool title_pushed) {
  // Mode 1036 goes back off where it was off, and where the terminal never
  // said: off is every terminal's default. Set, fixed or unknown to the
  // terminal, it is left alone.
  const bool meta_off = !meta_escape_found || *meta_escape_found == ModeState::kReset;
  return reset_mode(DecMode::kSynchronizedOutput) + reset_mode(DecMode::kMouseSgr) +
         reset_mode(DecMode::kMouseButtons) + (meta_off ? reset_mode(DecMode::kMetaSendsEscape) : std::string()) +
         std::string(kSgrReset) + cursor_style(CursorStyle::kDefault) + set_mode(DecMode::kCursorVisible) +
         reset_mode(DecMode::kAlternateScreen) + (title_pushed ? std::string(kPopTitle) : std::string());
}

TerminalSession::TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  write_fd_ = own_nonblocking(out_fd_);
  if (write_fd_ < 0) write_fd_ = out_fd_;
  have_saved_ = tcgetattr(in_fd_, &saved_) == 0;
  raw_ = saved_;
  // Every key reaches the program, Ctrl-C and Ctrl-Z included.
  raw_.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
}

TerminalSession::~TerminalSession() {
  give_back();
  if (write_fd_ != out_fd_) close(write_fd_);
}

bool TerminalSession::enter(bool ask) {
  for (;;) {
    if (!wait_foreground(in_fd_)) return false;
    // A continue from here on (after a SIGSTOP, whose shell set its own
    // modes) is acted on again by the loop; the ones before are answered by
    // this take.
    g_continued = 0;
    if (!have_saved_ || tcsetattr(in_fd_, TCSAFLUSH, &raw_) == 0) break;
    // Cut short: by SIGTTOU where the process went to the background
    // meanwhile (the wait stops it), or by another signal.
    if (errno != EINTR) break;
    if (g_stop_signal != 0) return false;
  }
  g_crash_fd = write_fd_;  // non-blocking: a crash never waits for the terminal
  write_all(take_sequence(ask));
  return true;
}

void TerminalSession::take() {
  if (taken_) return;
  meta_escape_found_.reset();  // asked again below
  title_pushed_ = false;
  arm_crash_bytes(give_back_sequence(meta_escape_found_, title_pushed_));
  g_crash_termios = saved_;
  g_crash_in_fd = in_fd_;
  register_sanitizer_death();
  install_handlers();
  taken_ = enter(true);
}

void TerminalSession::give_back() {
  if (!taken_) return;
  {
    const HoldTtou hold;
    const std::string bytes = g_back_first + give_back_sequence(meta_escape_found_, title_pushed_);
    if (g_stop_signal == 0)
      write_all(bytes);
    else
      write_give_back_now(bytes);
    // In the background the modes are the foreground job's (the shell set
    // its own when this run stopped): only the screen is given back.
    if (have_saved_ && !in_background(in_fd_)) set_modes(in_fd_, saved_);
  }
  g_crash_fd = -1;
  remove_handlers();
  taken_ = false;
  title_pushed_ = false;
}

void TerminalSession::give_back_also(std::string bytes) {
  g_back_first = std::move(bytes);
  if (taken_) arm_crash_bytes(give_back_sequence(meta_escape_found_, title_pushed_));
}

void TerminalSession::write_give_back_now(const std::string& bytes) const {
  // Where the terminal could not be opened again, the shared descriptor is
  // made non-blocking for these last writes alone.
  const int flags = fcntl(write_fd_, F_GETFL);
  const bool shared = write_fd_ == out_fd_ && flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (shared) fcntl(write_fd_, F_SETFL, flags | O_NONBLOCK);
  write_making_way(write_fd_, bytes.data(), bytes.size());
  if (shared) fcntl(write_fd_, F_SETFL, flags);
}

void TerminalSession::suspend_process() {
  give_back();
  // SIGSTOP rather than the signal again: the kernel drops SIGTSTP, SIGTTIN
  // and SIGTTOU for a process group that no shell with job control looks
  // after, and the stop was asked for all the same.
  raise(SIGSTOP);  // here until SIGCONT
  take();
  g_resized = 1;  // redraw everything
}

void TerminalSession::take_again() {
  if (!taken_) return;
  if (in_background(in_fd_)) {
    give_back();
    take();
  } else {
    enter(false);
  }
  g_resized = 1;
}

void TerminalSession::mode_reported(int mode, ModeState state) {
  if (mode != int(DecMode::kMetaSendsEscape) || !taken_ || meta_escape_found_) return;
  meta_escape_found_ = state;
  arm_crash_bytes(give_back_sequence(meta_escape_found_, title_pushed_));
}

void TerminalSession::show_title(std::string_view text) {
  if (!taken_) return;
  if (!title_pushed_) {
    write_all(kPushTitle);
    title_pushed_ = true;
    arm_crash_bytes(give_back_sequence(meta_escape_found_, title_pushed_));
  }
  write_all(osc_set_title(text));
}

void TerminalSession::title_back() {
  if (!taken_ || !title_pushed_) return;
  write_all(kPopTitle);
  title_pushed_ = false;
  arm_crash_bytes(give_back_sequence(meta_escape_found_, title_pushed_));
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

bool TerminalSession::write_all(std::string_view bytes) const { return write_until_stopped(write_fd_, bytes); }

bool TerminalSession::wait_input(int timeout_ms) const {
  const auto signalled = [] { return g_stop_signal || g_suspend || g_continued || g_resized; };
  if (timeout_ms == 0) {
    // Only a look, no wait for a signal to cut short: the signals need not
    // be held off (two calls fewer at each of the chart's many looks).
    pollfd p{in_fd_, POLLIN, 0};
    return !signalled() && poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  // The signals are held off between the look at the flags and the wait, so
  // one that comes in between still ends the wait.
  const sigset_t block = loop_signals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  bool ready = false;
  if (!signalled()) {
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
  f.continued = g_continued != 0;
  f.resized = g_resized != 0;
  g_suspend = 0;
  g_continued = 0;
  g_resized = 0;
  return f;
}

bool TerminalSession::stopping() { return g_stop_signal != 0; }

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
  // one, and only from the foreground: the answers come to the foreground
  // job's input. Non-blocking: a terminal that stops reading does not hold
  // the questions, or the signals held meanwhile, forever.
  if (tcgetsid(out_fd) < 0) return answers;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return answers;
  termios saved;
  if (!wait_foreground(fd) || tcgetattr(fd, &saved) != 0) {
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
  // back, and then does so; the questions and the answers are waited for
  // only until one that ends it comes (a signal descriptor says so while
  // it is held). A stop waits for the answers: they are kept.
  sigset_t ending, held, old_mask;
  sigemptyset(&ending);
  for_each_stop_signal([&ending](int sig) { sigaddset(&ending, sig); });
  held = ending;
  for (int sig : kSuspendSignals) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &old_mask);
  const int signals = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
  tcsetattr(fd, TCSANOW, &quiet);
  if (write_until_signalled(fd, signals, questions)) answers = read_answers(fd, signals, complete, timeout_ms);
  tcsetattr(fd, TCSANOW, &saved);
  if (signals >= 0) close(signals);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  close(fd);
  return answers;
}

}  // namespace pigmento::terminal
