/*
 * Holds an exclusive flock on a side file for as long as the object lives, polling until it is
 * free or the time is up. The constructor ends either with the descriptor stored or with a reason
 * in error_, so callers must ask held(). The file itself stays on disk, which blocks nobody, as
 * the lock belongs to the open descriptor.
 */
#include "host/terminal/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include "host/write_all.h"

namespace pigmento::terminal {

namespace {

constexpr std::chrono::milliseconds kPoll{10};

// A notice on the wait; one that cannot be written is dropped.
void write_line(int fd, const std::string& line) { host::write_all(fd, line + "\n"); }

}  // namespace

StoreLock::StoreLock(const std::string& machine_path, const LockWait& wait) {
  const std::string name = machine_path + ".lock";
  // O_CLOEXEC matters for the lock too: a descriptor inherited across exec would keep it held
  // after this object closes its own.
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = name + ": the lock cannot be opened: " +
             (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error_ = name + ": the lock is not a regular file";
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  for (;;) {
    // Tried before the clock is checked, so a free lock is taken even with a give_up of zero.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // The text is made before close, which may change errno.
      error_ = name + ": the lock cannot be taken: " + std::strerror(errno);
      close(fd);
      return;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= wait.give_up) {
      error_ = name + ": another process has held the lock for " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
               " s; gave up waiting";
      close(fd);
      return;
    }
    if (!noticed && waited >= wait.notice) {
      write_line(wait.notice_fd, "pigmento: waiting for another process to let go of " + name);
      noticed = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace pigmento::terminal
