// Drive C: of the web page: the emulated DOS's store in the page's memory
// (pc/emu/memory_drive.h), which the page lists, offers as downloads and
// keeps in its storage.
#pragma once

#include <cstddef>

#include "pc/emu/memory_drive.h"

namespace pigmento::web {

// The page's drive C:, the one open_drive_root gives (page_drive_root.cpp).
// Its files are kept in localStorage beside the machine file, as base64:
// 1 MiB of them fits well inside the 5 MB a browser gives an origin.
constexpr size_t kDriveCapacity = size_t(1) << 20;
emu::dos::MemoryDrive& page_drive();

}  // namespace pigmento::web
