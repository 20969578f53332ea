#include "pc/emu/dos_paths.h"

#include <vector>

#include "pc/emu/dos_names.h"
#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The result has at least one part, and empty parts are kept: "A\" gives "A" and "", so the caller
// can tell a trailing or doubled separator.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (is_separator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

uint16_t error_from_store(StoreError error, uint16_t not_found) {
  switch (error) {
    case StoreError::None: return 0;
    case StoreError::NotFound: return not_found;
    case StoreError::NoPath:
    case StoreError::Link: return PathNotFound;
    case StoreError::TooManyOpen: return TooManyOpenFiles;
    case StoreError::ReadOnly: return WriteProtected;
    default: return AccessDenied;  // not allowed, a folder, a full directory, ...
  }
}

namespace {

// The drive letter, if the name gives one, taken off `s` into `p.drive`.
uint16_t take_drive(std::string& s, ResolvedPath& p) {
  if (s.size() < 2 || s[1] != ':') return 0;
  const char d = upper(s[0]);
  if (d < 'A' || d > 'Z') return PathNotFound;
  p.drive = uint8_t(d - 'A');
  s = s.substr(2);
  return 0;
}

// The current directory of the drive as parts from the root. DOS keeps it
// as names only; one that holds "." or ".." (a machine file may say so) is
// no directory.
uint16_t current_directory_parts(const std::string& directory, std::vector<std::string>& parts) {
  if (directory.empty()) return 0;
  for (const std::string& d : split(directory)) {
    std::string checked;
    if (!dos_name_part(d, checked)) return PathNotFound;
    parts.push_back(checked);
  }
  return 0;
}

// The parts of `given` walked onto `parts`: "." stays, ".." goes up, names
// are checked by DOS's rules. `ends_in_directory`: the last part is ".",
// ".." or the root.
uint16_t walk_given_parts(const std::vector<std::string>& given, Want want, std::vector<std::string>& parts,
                          bool& ends_in_directory) {
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& part = given[i];
    const bool last = i + 1 == given.size();
    ends_in_directory = false;
    if (part.empty()) {
      if (!(last && (want == Want::Directory || given.size() == 1))) return PathNotFound;
      ends_in_directory = true;  // "C:\" or a trailing backslash on a directory
    } else if (part == ".") {
      ends_in_directory = true;
    } else if (part == "..") {
      if (parts.empty()) return PathNotFound;  // above the root
      parts.pop_back();
      ends_in_directory = true;
    } else {
      std::string checked;
      if (!dos_name_part(part, checked)) return last && want == Want::File ? FileNotFound : PathNotFound;
      parts.push_back(checked);
    }
  }
  return 0;
}

// `p.folder` from the drive's root down through the first `count` parts,
// each found on the store whatever its case.
uint16_t open_folders(const DosState& dos, const std::vector<std::string>& parts, size_t count, ResolvedPath& p) {
  StoreError store_error = StoreError::None;
  p.folder = open_drive_root(dos.disk, store_error);
  if (!p.folder) return error_from_store(store_error, PathNotFound);
  for (size_t i = 0; i < count; ++i) {
    std::string host, found;
    if (!host_name(parts[i], host) || !p.folder->find(host, found)) return PathNotFound;
    std::unique_ptr<DriveFolder> next = p.folder->folder(found, store_error);
    if (!next) return error_from_store(store_error, PathNotFound);
    p.folder = std::move(next);
  }
  return 0;
}

// The last part in `p.folder`: a device, an existing entry of some kind, or
// the name a new file gets.
uint16_t find_entry(const std::string& last, ResolvedPath& p) {
  if (const char* device = device_name(last)) {
    p.device = true;
    p.device_name = device;
    p.exists = true;
    return 0;
  }
  std::string host;
  if (!host_name(last, host)) return FileNotFound;
  if (!p.folder->find(host, p.entry)) {
    p.entry = host;  // a new file: named as written
    return 0;
  }
  switch (p.folder->kind(p.entry)) {
    case EntryKind::Missing: break;  // gone since it was listed: made anew
    case EntryKind::File: p.exists = true; break;
    case EntryKind::Folder: p.exists = p.directory = true; break;
    case EntryKind::Other: return AccessDenied;  // a link, device, FIFO
  }
  return 0;
}

// The parts from the root, as written: the current directory's unless the
// name starts at the root, then the name's own.
uint16_t parts_from_root(const DosState& dos, const std::string& s, uint8_t drive, Want want,
                         std::vector<std::string>& parts, bool& ends_in_directory) {
  const bool absolute = is_separator(s[0]);
  if (!absolute)
    if (const uint16_t error = current_directory_parts(dos.directories[drive], parts)) return error;
  return walk_given_parts(split(absolute ? s.substr(1) : s), want, parts, ends_in_directory);
}

uint16_t resolve_into(const DosState& dos, const std::string& name, Want want, ResolvedPath& p) {
  std::string s = name;
  p.drive = dos.drive;
  if (const uint16_t error = take_drive(s, p)) return error;
  if (s.empty()) return want == Want::File ? FileNotFound : PathNotFound;
  std::vector<std::string> parts;
  bool ends_in_directory = false;
  if (const uint16_t error = parts_from_root(dos, s, p.drive, want, parts, ends_in_directory)) return error;
  for (size_t i = 0; i < parts.size(); ++i) p.dos += (i ? "\\" : "") + upper_case(parts[i]);
  const size_t directories = want == Want::File && !ends_in_directory ? parts.size() - 1 : parts.size();
  if (const uint16_t error = open_folders(dos, parts, directories, p)) return error;
  if (directories == parts.size()) {
    p.exists = true;
    p.directory = true;
    return 0;
  }
  return find_entry(parts.back(), p);
}

}  // namespace

ResolvedPath resolve_path(const DosState& dos, const std::string& name, Want want) {
  ResolvedPath p;
  p.error = resolve_into(dos, name, want, p);
  return p;
}

}  // namespace emu::dos
