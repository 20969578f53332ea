#include "pc/emu/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "pc/emu/host_directory.h"
#include "pc/emu/write_all.h"

namespace emu::dos {

namespace {

constexpr const char* kAsidePrefix = ".pigmento-";
constexpr const char* kAsideSuffix = ".tmp";

std::string aside_name() {
  static std::atomic<unsigned> next{0};
  return kAsidePrefix + std::to_string(getpid()) + "-" + std::to_string(next++) + kAsideSuffix;
}

// The process that named an aside file, or 0 when the name is none of ours.
pid_t aside_owner(const std::string& name) {
  const std::string prefix = kAsidePrefix, suffix = kAsideSuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || middle.find_first_not_of("0123456789-") != std::string::npos)
    return 0;
  return pid_t(std::strtol(middle.substr(0, dash).c_str(), nullptr, 10));
}

// Whether a live writer holds the aside file `name` (its lock), which its
// process number alone cannot tell from here: that process may run on
// another system or in another PID namespace that shares the folder. A
// file that cannot be opened is left as it is.
bool held_by_a_writer(int directory_fd, const char* name) {
  const int fd = ::openat(directory_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

bool copy_file(int from, int to) {
  uint8_t chunk[1 << 16];
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const ssize_t n = ::read(from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return ::lseek(to, 0, SEEK_SET) == 0;
    if (!write_all(to, std::string_view(reinterpret_cast<const char*>(chunk), size_t(n)))) return false;
  }
}

// Errors of a write, as DOS tells them apart.
StoreError write_error(int host_errno) {
  switch (host_errno) {
    case ENOSPC:
    case EFBIG: return StoreError::Full;
    case EROFS: return StoreError::ReadOnly;
    case EACCES: return StoreError::Denied;
    default: return StoreError::Fault;
  }
}

}  // namespace

std::unique_ptr<DriveFile> HostFile::direct(int fd, FileUse use) {
  return std::unique_ptr<DriveFile>(new HostFile(fd, use));
}

std::unique_ptr<DriveFile> HostFile::replacing(int directory_fd, const std::string& entry, int copy_from, mode_t mode,
                                               bool exact_mode, FileUse use, StoreError& error) {
  const int directory = ::fcntl(directory_fd, F_DUPFD_CLOEXEC, 0);
  if (directory < 0) {
    error = store_error(errno);
    return nullptr;
  }
  remove_stale_replacements(directory);
  std::unique_ptr<HostFile> file(new HostFile(-1, use));
  file->directory_fd_ = directory;
  file->entry_ = entry;
  file->fd_ = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (file->fd_ < 0) {
    // A file system without unnamed files (or a folder that takes none, as
    // a deleted one): one named aside, hidden, which also gives the error
    // a plain create would.
    file->aside_ = aside_name();
    file->fd_ = ::openat(directory, file->aside_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Locked while it lives: the sweep cannot see a writer by its number
    // where it runs on another system or in another PID namespace.
    if (file->fd_ >= 0)
      ::flock(file->fd_, LOCK_EX | LOCK_NB);
    else
      file->aside_.clear();
  }
  if (file->fd_ < 0) {
    error = store_error(errno);
    return nullptr;
  }
  if ((exact_mode && ::fchmod(file->fd_, mode) != 0) || (copy_from >= 0 && !copy_file(copy_from, file->fd_))) {
    error = write_error(errno);
    return nullptr;  // the destructor drops it
  }
  error = StoreError::None;
  return file;
}

HostFile::~HostFile() { discard(); }

void HostFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!aside_.empty()) ::unlinkat(directory_fd_, aside_.c_str(), 0);
  aside_.clear();
  if (directory_fd_ >= 0) ::close(directory_fd_);
  directory_fd_ = -1;
}

int64_t HostFile::read(uint8_t* bytes, size_t count) {
  if (use_ == FileUse::Write) return -1;  // a handle opened for writing only
  for (;;) {
    const ssize_t n = ::read(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t HostFile::write(const uint8_t* bytes, size_t count, StoreError& error) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    error = n < 0 ? write_error(errno) : StoreError::Full;
    if (directory_fd_ >= 0) failed_ = error;  // what was asked is not all there: the old file stays
    if (done == 0 && error != StoreError::Full) return -1;
    break;  // full: what fitted is written
  }
  return int64_t(done);
}

int64_t HostFile::seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Position ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, off_t(offset), whence);
}

StoreError HostFile::truncate() {
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(fd_, at) != 0) {
    const StoreError error = store_error(errno);
    if (directory_fd_ >= 0) failed_ = error;
    return error;
  }
  return StoreError::None;
}

StoreError HostFile::close() {
  const StoreError result = directory_fd_ >= 0 ? commit() : StoreError::None;
  discard();
  return result;
}

// On the disk before it has the name, then the name in one step, and the
// folder's new entry on the disk too. A file that missed a write never
// takes the name.
StoreError HostFile::commit() {
  if (failed_ != StoreError::None) return failed_;
  if (::fsync(fd_) != 0) return write_error(errno);
  if (aside_.empty()) {
    // An unnamed file gets a hidden name first: a link cannot replace one.
    const std::string name = aside_name();
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(fd_, "", directory_fd_, name.c_str(), AT_EMPTY_PATH) != 0 &&
        ::linkat(AT_FDCWD, self.c_str(), directory_fd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return store_error(errno);
    aside_ = name;
  }
  if (::renameat(directory_fd_, aside_.c_str(), directory_fd_, entry_.c_str()) != 0) return store_error(errno);
  aside_.clear();
  // The file has its name now, whatever the sync says; a file system
  // without folders on a disk has nothing to sync.
  ::fsync(directory_fd_);
  return StoreError::None;
}

void remove_stale_replacements(int directory_fd) {
  const int list_fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* d = ::fdopendir(list_fd);
  if (!d) {
    ::close(list_fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    const pid_t owner = aside_owner(e->d_name);
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH && !held_by_a_writer(directory_fd, e->d_name))
      ::unlinkat(directory_fd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace emu::dos
