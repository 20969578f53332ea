// The emulated DOS's drives on the page: every drive is the page's drive C:
// (page_drive.h), whatever the machine file's `disk` names.
#include "host/web/page_drive.h"

namespace pigmento::web {

emu::dos::MemoryDrive& page_drive() {
  static emu::dos::MemoryDrive drive(kDriveCapacity);
  return drive;
}

}  // namespace pigmento::web

namespace emu::dos {

std::string drive_root_name(const std::string& disk) { return disk; }

std::unique_ptr<DriveFolder> open_drive_root(const std::string&, StoreError& error) {
  error = StoreError::None;
  return pigmento::web::page_drive().root();
}

}  // namespace emu::dos
