// The drive's store on the host's file system (drive_store.h), as the Linux
// hosts use it: a host directory held open by its descriptor. Every name
// below it is looked up and opened relative to it, one part at a time and
// never through a symbolic link, so that whatever renames or replaces the
// drive's directories while a DOS call runs, a name cannot lead out of the
// drive.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "pc/emu/drive_store.h"

namespace emu::dos {

// The store's answer for a host error number.
StoreError store_error(int host_errno);

class HostDirectory final : public DriveFolder {
 public:
  explicit HostDirectory(int fd) : fd_(fd) {}  // takes the descriptor of an open directory
  ~HostDirectory() override;
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // In a directory that cannot be listed only the exact spelling is found.
  bool find(const std::string& wanted, std::string& found) const override;
  EntryKind kind(const std::string& entry) const override;
  std::unique_ptr<DriveFolder> folder(const std::string& entry, StoreError& error) const override;
  // Read: the file itself. Write or both: a copy, written aside (host_file.h).
  std::unique_ptr<DriveFile> open(const std::string& entry, FileUse use, StoreError& error) const override;
  std::unique_ptr<DriveFile> create(const std::string& entry, bool read_only, StoreError& error) const override;

 private:
  // The regular file `entry` with open(2)'s `flags`, not through a link and
  // not blocking on a FIFO -> a descriptor, or -1 with errno (ELOOP for a
  // link, EACCES for anything but a regular file).
  int open_regular(const std::string& entry, int flags) const;
  // A folder that takes no new file (its permissions) but holds a file that
  // may be written: that file written in place, as DOS would, when no other
  // name links to it. Null with the copy's `error` otherwise.
  std::unique_ptr<DriveFile> in_place(const std::string& entry, const struct stat& st, int flags, FileUse use,
                                      StoreError& error) const;
  int fd_;
};

}  // namespace emu::dos
