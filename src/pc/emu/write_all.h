// Writing a whole buffer to a file descriptor: the drive's host files, the
// hosts' own files and the terminal, all by the same rule.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace emu {

// Writes all of `bytes`, going on after interruptions and short writes, and
// waiting where the descriptor was left non-blocking (a terminal shared with
// a program that set O_NONBLOCK on it) and is full; false with errno set when
// the descriptor takes no more (EIO where write took nothing without saying
// why).
inline bool write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace emu
