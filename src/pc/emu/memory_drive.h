// A drive in memory: the emulated DOS's store (drive_store.h) for a host
// with no file system of its own (the web page, which lists its files,
// offers them as downloads and keeps them in the browser's storage). One
// folder, the root: DOS on such a drive makes no folders. A file written
// takes its name when it is closed, as on the POSIX store (host_file.cpp);
// one let go before (a run stopped in a save) leaves the old whole. The
// drive holds at most `capacity` bytes of files, so that what it holds fits
// where the host keeps it; a write past that is short, as on a full disk,
// and the file that missed bytes never takes the name: its close fails and
// the old file stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/emu/drive_store.h"

namespace emu::dos {

class MemoryDrive {
 public:
  struct File {
    std::vector<uint8_t> bytes;
    bool read_only = false;  // made with DOS's read-only attribute
  };
  // Names are host names (UTF-8, as dos_names gives them), in byte order.
  using Files = std::map<std::string, File>;

  explicit MemoryDrive(size_t capacity);

  const Files& files() const { return state_->files; }
  // A file from the page's storage; false (and nothing kept) when the name
  // is no entry name or the drive has no room for it.
  bool put(const std::string& name, std::vector<uint8_t> bytes, bool read_only);
  void clear();
  // The user's deletion of a file: false when there is none of that name.
  bool remove(const std::string& name);
  // The name a file from outside gets (an upload named
  // `outside`, UTF-8): an 8.3 DOS name, in capitals, that no file on the
  // drive has and no device takes. Characters DOS refuses become "_",
  // blanks and extra dots go; a name that had to change so, or that is
  // taken, ends its base in "~1", "~2" ... as DOS's short names do. Empty
  // when none is left.
  std::string name_for(const std::string& outside) const;
  // Called after each change of the files (a file that took its name, a
  // put, a clear).
  void on_change(std::function<void()> changed) { state_->changed = std::move(changed); }

  // The drive's root, for open_drive_root. It and the files it opens hold
  // the drive's state with the drive, so that none outlives it.
  std::unique_ptr<DriveFolder> root() const;

  // What the drive, its root and its open files share.
  struct State {
    size_t capacity;
    Files files;
    std::function<void()> changed;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace emu::dos
