// A drive file on the host's file system (drive_store.h). One opened only
// for reading is the file itself. One that is written is a new file in the
// same directory (unnamed while it can be: O_TMPFILE) that takes the
// entry's name by a rename when the program closes it (synced, then the
// folder synced), so that a run killed in the middle of a save, a full disk
// or a failed write leaves the old file whole, and a hard link from the
// entry to a file outside the drive is replaced, never written through.
#pragma once

#include <sys/types.h>

#include <string>

#include "pc/emu/drive_store.h"

namespace emu::dos {

class HostFile final : public DriveFile {
 public:
  // The file itself, open on `fd` (closed with it); nothing is renamed.
  static std::unique_ptr<DriveFile> direct(int fd, FileUse use);
  // A replacement for `entry` in the directory `directory_fd` (not taken
  // over): empty, or a copy of the regular file open on `copy_from` (-1:
  // none). Its permissions: `mode` exactly when `exact_mode` (those of the
  // file it replaces), else `mode` less the umask. Null with `error` when
  // it cannot be made.
  static std::unique_ptr<DriveFile> replacing(int directory_fd, const std::string& entry, int copy_from, mode_t mode,
                                              bool exact_mode, FileUse use, StoreError& error);
  ~HostFile() override;

  int64_t read(uint8_t* bytes, size_t count) override;
  int64_t write(const uint8_t* bytes, size_t count, StoreError& error) override;
  int64_t seek(int64_t offset, SeekOrigin origin) override;
  StoreError truncate() override;
  StoreError close() override;

 private:
  HostFile(int fd, FileUse use) : fd_(fd), use_(use) {}
  StoreError commit();
  void discard();

  int fd_ = -1;
  FileUse use_;
  int directory_fd_ = -1;    // replacing: a descriptor of its own on the directory
  std::string entry_;        // replacing: the name it takes
  std::string aside_;        // a named temporary (no O_TMPFILE here); empty for an unnamed one
  StoreError failed_ = StoreError::None;  // replacing: a write that failed, kept for the close
};

// Temporary files of replacements whose run was killed before its rename:
// ".pigmento-PID-N.tmp" of a process that is no more. Removed from the
// directory `directory_fd`.
void remove_stale_replacements(int directory_fd);

}  // namespace emu::dos
