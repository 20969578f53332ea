// DOS path names on the host: every drive's root is the host directory
// `disk`. Names are taken as DOS takes them (upper case, 8.3, each part cut
// to 8 and 3 characters, "." and ".." resolved, never above the root) and
// matched against the host's entries without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "pc/emu/board.h"

namespace emu::dos {

struct ResolvedPath {
  uint16_t error = 0;     // a DOS error number, 0 when the path resolved
  uint8_t drive = 0;      // 0 = A
  std::string dos;        // the DOS path without drive, e.g. "TOOLS\SET.BAT"
  std::string host;       // the host path: the existing entry, or the name a new file gets
  bool exists = false;
  bool directory = false;
  bool device = false;    // a device name (CON, NUL, PRN, ...)
  std::string device_name;
};

enum class Want { File, Directory };

// Resolves a DOS name. For Want::File the last part is a file name that
// need not exist yet; for Want::Directory every part must be an existing
// directory.
ResolvedPath resolve_path(const Board& board, const std::string& name, Want want);

// One part of a DOS name in DOS's form (upper case, cut to 8.3); false when
// DOS would reject it.
bool dos_name_part(const std::string& part, std::string& out);

// DOS's error number for a host error.
uint16_t error_from_host(int host_errno, uint16_t not_found);

}  // namespace emu::dos
