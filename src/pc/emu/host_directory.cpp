/*
 * Looks up and opens entries relative to a held directory descriptor. The object owns that
 * descriptor, a move hands it on, and -1 means not open. Entry names must pass is_entry_name
 * before they reach the system, and the host's errors go out through `error` or errno.
 */
#include "pc/emu/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "pc/emu/dos_names.h"

namespace emu::dos {

namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// An entry is one name in the directory: never the directory itself, its
// parent or a path.
bool is_entry_name(const std::string& name) {
  // A NUL would end the C string early, so "AB\0C" would look up "AB".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

HostDirectory::~HostDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

HostDirectory::HostDirectory(HostDirectory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostDirectory& HostDirectory::operator=(HostDirectory&& other) noexcept {
  // Without this test a self-move would close the descriptor and lose it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostDirectory HostDirectory::open(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), DirectoryFlags);
  error = fd < 0 ? errno : 0;
  return HostDirectory(fd);
}

bool HostDirectory::find(const std::string& wanted, std::string& found) const {
  if (!is_entry_name(wanted)) return false;
  struct stat st;
  // A link is found under its own name, even when its target is gone; kind then reports it as
  // Other.
  if (::fstatat(fd_, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = wanted;
    return true;
  }
  // A descriptor of its own for the listing: closedir closes it.
  const int list_fd = ::openat(fd_, ".", DirectoryFlags);
  if (list_fd < 0) return false;
  DIR* d = ::fdopendir(list_fd);
  // When fdopendir fails it has not taken over the descriptor, so it is closed here.
  if (!d) {
    ::close(list_fd);
    return false;
  }
  bool any = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !same_name(name, wanted)) continue;
    // The listing comes in no fixed order, so the smallest name is kept: for "set.bat", "SET.BAT"
    // wins over "Set.bat", as 'E' sorts before 'e'.
    if (!any || name < found) found = name;
    any = true;
  }
  ::closedir(d);
  return any;
}

HostDirectory::Kind HostDirectory::kind(const std::string& entry) const {
  struct stat st;
  if (!is_entry_name(entry)) return Kind::Other;
  if (::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

HostDirectory HostDirectory::subdirectory(const std::string& entry, int& error) const {
  if (!is_entry_name(entry)) {
    error = ENOENT;
    return HostDirectory();
  }
  const int fd = ::openat(fd_, entry.c_str(), DirectoryFlags | O_NOFOLLOW);
  error = fd < 0 ? errno : 0;
  return HostDirectory(fd);
}

int HostDirectory::open_file(const std::string& entry, int flags, mode_t mode) const {
  if (!is_entry_name(entry)) {
    errno = ENOENT;
    return -1;
  }
  // Not blocking on a FIFO that took the entry's place; only a regular file
  // is kept.
  const int fd = ::openat(fd_, entry.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st;
  // The open descriptor is tested, not the name, so the answer holds for the very file that is
  // returned.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace emu::dos
