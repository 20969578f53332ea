// A host directory held open by its descriptor. Every name below it is
// looked up and opened relative to it, one part at a time and never through
// a symbolic link, so that whatever renames or replaces the drive's
// directories while a DOS call runs, a name cannot lead out of the drive.
#pragma once

#include <sys/types.h>

#include <string>

namespace emu::dos {

// Entries are single names: "", ".", ".." and anything with a "/" are
// never found, entered or opened.
class HostDirectory {
 public:
  HostDirectory() = default;
  ~HostDirectory();
  HostDirectory(HostDirectory&& other) noexcept;
  HostDirectory& operator=(HostDirectory&& other) noexcept;
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // The directory at a host path (the drive's root); not open, with the
  // host's error in `error`, when it cannot be opened.
  static HostDirectory open(const std::string& path, int& error);

  bool is_open() const { return fd_ >= 0; }

  // The entry named `wanted` without regard to case (same_name): the one
  // spelled exactly so, else the first of the others in byte order. In a
  // directory that cannot be listed only the exact spelling is found.
  bool find(const std::string& wanted, std::string& found) const;

  enum class Kind { Missing, File, Directory, Other };  // Other: a link, device, FIFO, socket
  Kind kind(const std::string& entry) const;

  // The subdirectory `entry`, not through a link; not open, with the host's
  // error in `error`, otherwise.
  HostDirectory subdirectory(const std::string& entry, int& error) const;

  // Opens the regular file `entry` with open(2)'s flags (O_CREAT makes a new
  // one) -> a descriptor, or -1 with errno: ELOOP for a link, EACCES for
  // anything but a regular file.
  int open_file(const std::string& entry, int flags, mode_t mode) const;

 private:
  explicit HostDirectory(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace emu::dos
