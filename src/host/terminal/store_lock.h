// The lock that keeps two Pigmentos from writing one of the state folder's
// files at once: a flock on FILE.lock beside the file itself (state_file.h,
// real_name: every name of one file shares one lock), a regular file opened
// without following a symbolic link (a planted link could make it create
// or lock any file). Readers share it; a writer holds it alone, only
// around its read-merge-write, and meanwhile neither stops nor ends by a
// signal (those wait until it lets go), so no stopped job ever holds it.
// Waiting for it is said on standard error after a moment, and given up
// after a bound, with a reason.
#pragma once

#include <signal.h>

#include <chrono>
#include <string>

namespace pigmento::terminal {

struct LockWait {
  std::chrono::milliseconds notice{1000};   // then one line says what the run waits for
  std::chrono::milliseconds give_up{10000};  // then the lock is not taken
  int notice_fd = 2;                          // where that line goes: standard error
};

enum class LockKind { kShared, kExclusive };

class StoreLock {
 public:
  // Takes the lock on the file `lock_name`, waiting as `wait` says.
  StoreLock(const std::string& lock_name, LockKind kind, const LockWait& wait);
  ~StoreLock();  // closing the file releases the lock; held signals come then
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Not held because no lock file can be made there (a read-only file
  // system, no room, no permission): nothing can be written there either,
  // so a reader goes on without it.
  bool unwritable_folder() const { return unwritable_; }
  const std::string& error() const { return error_; }  // why not, when not held

 private:
  int open_file(const std::string& name, LockKind kind);

  int fd_ = -1;
  bool unwritable_ = false;
  bool signals_held_ = false;
  sigset_t old_mask_;
  std::string error_;
};

}  // namespace pigmento::terminal
