// Fuzz target: DOS names resolved on a drive with links out of it. Any name
// either gets a DOS error or names one of the drive's own directories and,
// for a file, a single entry in it; never a directory outside the drive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/emu/dos_paths.h"

namespace {

namespace fs = std::filesystem;

// Each directory holds a marker file named after it, so a held directory
// can be told by what it holds.
struct Drive {
  fs::path root;
  std::vector<std::string> inside;  // markers of the drive's directories
  emu::DosState dos;

  Drive() {
    char pattern[] = "/tmp/fuzz-drive-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    root = pattern;
    const fs::path disk = root / "disk";
    const std::vector<fs::path> folders = {disk, disk / "Tools", disk / "Tools" / "set", disk / "CAF\u00c9"};
    for (size_t i = 0; i < folders.size(); ++i) {
      fs::create_directories(folders[i]);
      inside.push_back("mark" + std::to_string(i));
      std::ofstream(folders[i] / inside.back()) << "";
    }
    fs::create_directories(root / "outside" / "set");
    std::ofstream(root / "outside" / "markout") << "";
    std::ofstream(root / "outside" / "set" / "markout") << "";
    std::ofstream(disk / "MyTints.bat") << "";
    fs::create_directory_symlink(root / "outside", disk / "LINK");
    fs::create_directory_symlink(root / "outside" / "set", disk / "Tools" / "UP");
    fs::create_symlink(root / "outside" / "markout", disk / "FILE.LNK");
    dos.disk = disk.string();
    dos.drive = 2;
  }
  ~Drive() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

bool held_inside(const Drive& drive, const emu::dos::DriveFolder& folder) {
  std::string found;
  if (folder.find("markout", found)) return false;
  int marks = 0;
  for (const std::string& m : drive.inside) marks += folder.find(m, found) ? 1 : 0;
  return marks == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Drive drive;
  // The first line is the current directory, the rest the name.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  const std::string directory = cut == std::string::npos ? "" : text.substr(0, cut);
  const std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
  if (directory.size() > 63 || name.find('\0') != std::string::npos) return 0;
  drive.dos.directories[2] = directory;
  for (const emu::dos::Want want : {emu::dos::Want::File, emu::dos::Want::Directory}) {
    const emu::dos::ResolvedPath p = emu::dos::resolve_path(drive.dos, name, want);
    if (p.error != 0 || p.device) continue;
    if (!held_inside(drive, *p.folder)) std::abort();  // off the drive
    if (want == emu::dos::Want::Directory && !p.directory) std::abort();
    if (!p.directory) {
      const std::string& e = p.entry;
      if (e.empty() || e == "." || e == ".." || e.find('/') != std::string::npos) std::abort();
      if (p.exists && p.folder->kind(e) != emu::dos::EntryKind::File) std::abort();
    }
  }
  return 0;
}
