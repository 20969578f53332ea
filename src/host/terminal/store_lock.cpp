#include "host/terminal/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include "pc/emu/write_all.h"
#include "front/services/say.h"

namespace pigmento::terminal {

namespace {

constexpr std::chrono::milliseconds kPoll{10};

// A notice on the wait; one that cannot be written is dropped.
void write_line(int fd, const std::string& line) { front::say(fd, line); }

// No lock file can be made there (ENOENT: a folder that takes no new
// names, as /proc's).
bool folder_unwritable(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT ||
         error == ENOENT;
}

// What a writer holds off while it has the lock: the stops of job control
// and the signals that end a run from its terminal or by kill.
sigset_t held_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

}  // namespace

// The lock file, made when it is not there; a reader where none can be
// made opens one that is there for reading.
int StoreLock::open_file(const std::string& name, LockKind kind) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(name.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
  if (fd < 0 && kind == LockKind::kShared && folder_unwritable(errno)) {
    const int made = errno;
    fd = open(name.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) errno = made;
  }
  if (fd < 0) {
    unwritable_ = folder_unwritable(errno);
    error_ = name + ": the lock cannot be opened: " +
             (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error_ = name + ": the lock is not a regular file";
    return -1;
  }
  return fd;
}

StoreLock::StoreLock(const std::string& lock_name, LockKind kind, const LockWait& wait) {
  const int fd = open_file(lock_name, kind);
  if (fd < 0) return;
  const int operation = kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH;
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  for (;;) {
    if (kind == LockKind::kExclusive) {
      const sigset_t held = held_signals();
      signals_held_ = sigprocmask(SIG_BLOCK, &held, &old_mask_) == 0;
    }
    if (flock(fd, operation | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    const int failed = errno;
    if (signals_held_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    signals_held_ = false;  // not while it waits: a run holding nothing may stop
    if (failed != EWOULDBLOCK && failed != EINTR) {
      error_ = lock_name + ": the lock cannot be taken: " + std::strerror(failed);
      close(fd);
      return;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= wait.give_up) {
      error_ = lock_name + ": another process has held the lock for " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
               " s; gave up waiting";
      close(fd);
      return;
    }
    if (!noticed && waited >= wait.notice) {
      write_line(wait.notice_fd, "pigmento: waiting for another process to let go of " + lock_name);
      noticed = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
  if (signals_held_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace pigmento::terminal
