// DOS path names on the host: every drive's root is the host directory
// `disk`. A name is taken part by part as DOS takes it ("." and ".."
// resolved, never above the root) and each part is looked up on the host
// without regard to case; a new file gets its name as written (dos_names.h).
// The walk holds each folder open and takes the next part relative to it,
// never through a link (drive_store.h).
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/board.h"
#include <memory>

#include "pc/emu/drive_store.h"

namespace emu::dos {

struct ResolvedPath {
  uint16_t error = 0;     // a DOS error number, 0 when the path resolved
  uint8_t drive = 0;      // 0 = A
  std::string dos;        // the DOS path without drive, upper case, e.g. "TOOLS\SET.BAT"
  // The directory that holds the entry; for a name that ends in a directory
  // ("C:\", "..", Want::Directory) that directory itself, `entry` empty.
  std::unique_ptr<DriveFolder> folder;
  std::string entry;      // the host name in `folder`: the existing entry, or the name a new file gets
  bool exists = false;
  bool directory = false;  // the name is a directory
  bool device = false;     // a device name (CON, NUL, PRN, ...)
  std::string device_name;
};

enum class Want { File, Directory };

// Resolves a DOS name. For Want::File the last part is a file name that
// need not exist yet; for Want::Directory every part must be an existing
// directory.
ResolvedPath resolve_path(const DosState& dos, const std::string& name, Want want);

// DOS's error number for the store's answer; `not_found` for a missing entry.
uint16_t error_from_store(StoreError error, uint16_t not_found);

}  // namespace emu::dos
