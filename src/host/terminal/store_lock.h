// The lock that keeps two Pigmentos from reading and writing the machine
// file at once: an exclusive flock on FILE.lock, a regular file opened
// without following a symbolic link (a planted link could make it create
// or lock any file). Waiting for it is said on standard error after a
// moment, and given up after a bound, with a reason.
#pragma once

#include <chrono>
#include <string>

namespace pigmento::terminal {

struct LockWait {
  std::chrono::milliseconds notice{1000};   // then one line says what the run waits for
  std::chrono::milliseconds give_up{10000};  // then the lock is not taken
  int notice_fd = 2;                          // where that line goes: standard error
};

class StoreLock {
 public:
  // Takes the lock on `machine_path` + ".lock", waiting as `wait` says.
  StoreLock(const std::string& machine_path, const LockWait& wait);
  ~StoreLock();  // closing the file releases the lock
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }  // why not, when not held

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace pigmento::terminal
