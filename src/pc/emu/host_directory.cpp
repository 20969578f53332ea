#include "pc/emu/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/emu/dos_names.h"
#include "pc/emu/host_file.h"

namespace emu::dos {

namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t NewFileMode = 0644, ReadOnlyFileMode = 0444;  // less the umask

// An entry is one name in the directory: never the directory itself, its
// parent or a path.
bool is_entry_name(const std::string& name) {
  // A NUL would end the C string early, so "AB\0C" would look up "AB".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

StoreError store_error(int host_errno) {
  switch (host_errno) {
    case 0: return StoreError::None;
    case ENOENT: return StoreError::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return StoreError::NoPath;
    case ELOOP: return StoreError::Link;
    case EMFILE:
    case ENFILE: return StoreError::TooManyOpen;
    case EROFS: return StoreError::ReadOnly;
    case ENOSPC:
    case EDQUOT: return StoreError::Full;
    default: return StoreError::Denied;  // EACCES, EPERM, EISDIR, EIO, ...
  }
}

std::string drive_root_name(const std::string& disk) {
  char* resolved = ::realpath(disk.c_str(), nullptr);
  if (resolved == nullptr) return disk;
  std::string name = resolved;
  std::free(resolved);
  return name;
}

std::unique_ptr<DriveFolder> open_drive_root(const std::string& disk, StoreError& error) {
  const int fd = ::open(disk.c_str(), DirectoryFlags);
  error = store_error(fd < 0 ? errno : 0);
  if (fd < 0) return nullptr;
  return std::make_unique<HostDirectory>(fd);
}

HostDirectory::~HostDirectory() {
  if (fd_ >= 0) ::close(fd_);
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

EntryKind HostDirectory::kind(const std::string& entry) const {
  struct stat st;
  if (!is_entry_name(entry)) return EntryKind::Other;
  if (::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

std::unique_ptr<DriveFolder> HostDirectory::folder(const std::string& entry, StoreError& error) const {
  if (!is_entry_name(entry)) {
    error = StoreError::NotFound;
    return nullptr;
  }
  const int fd = ::openat(fd_, entry.c_str(), DirectoryFlags | O_NOFOLLOW);
  error = store_error(fd < 0 ? errno : 0);
  if (fd < 0) return nullptr;
  return std::make_unique<HostDirectory>(fd);
}

int HostDirectory::open_regular(const std::string& entry, int flags) const {
  if (!is_entry_name(entry)) {
    errno = ENOENT;
    return -1;
  }
  // Not blocking on a FIFO that took the entry's place; only a regular file
  // is kept.
  const int fd = ::openat(fd_, entry.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::unique_ptr<DriveFile> HostDirectory::open(const std::string& entry, FileUse use, StoreError& error) const {
  if (use == FileUse::Read) {
    const int fd = open_regular(entry, O_RDONLY);
    error = store_error(fd < 0 ? errno : 0);
    return fd < 0 ? nullptr : HostFile::direct(fd, use);
  }
  // Opened as asked, so that the host's permissions say yes or no as they
  // would to writing the file itself; written to a copy.
  const Descriptor asked{open_regular(entry, use == FileUse::Write ? O_WRONLY : O_RDWR)};
  if (asked.fd < 0) {
    error = store_error(errno);
    return nullptr;
  }
  const Descriptor source{use == FileUse::ReadWrite ? ::fcntl(asked.fd, F_DUPFD_CLOEXEC, 0)
                                                    : open_regular(entry, O_RDONLY)};
  struct stat st;
  if (source.fd < 0 || ::fstat(source.fd, &st) != 0) {
    error = store_error(errno);
    return nullptr;
  }
  std::unique_ptr<DriveFile> copy = HostFile::replacing(fd_, entry, source.fd, st.st_mode & 07777, true, use, error);
  return copy ? std::move(copy) : in_place(entry, st, use == FileUse::Write ? O_WRONLY : O_RDWR, use, error);
}

std::unique_ptr<DriveFile> HostDirectory::in_place(const std::string& entry, const struct stat& st, int flags,
                                                   FileUse use, StoreError& error) const {
  if (error != StoreError::Denied || st.st_nlink != 1) return nullptr;
  const int fd = open_regular(entry, flags);
  if (fd < 0) return nullptr;  // the error of the copy stands
  error = StoreError::None;
  return HostFile::direct(fd, use);
}

std::unique_ptr<DriveFile> HostDirectory::create(const std::string& entry, bool read_only, StoreError& error) const {
  if (!is_entry_name(entry)) {
    error = StoreError::NotFound;
    return nullptr;
  }
  struct stat st;
  if (::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // An existing file: it must be one the host lets us write, as emptying
    // it in place would ask; the new one keeps its permissions.
    const Descriptor existing{open_regular(entry, O_WRONLY)};
    if (existing.fd < 0 || ::fstat(existing.fd, &st) != 0) {
      error = store_error(errno);
      return nullptr;
    }
    std::unique_ptr<DriveFile> file =
        HostFile::replacing(fd_, entry, -1, st.st_mode & 07777, true, FileUse::ReadWrite, error);
    return file ? std::move(file) : in_place(entry, st, O_RDWR | O_TRUNC, FileUse::ReadWrite, error);
  }
  return HostFile::replacing(fd_, entry, -1, read_only ? ReadOnlyFileMode : NewFileMode, false, FileUse::ReadWrite,
                             error);
}

}  // namespace emu::dos
