#include "pc/emu/dos_paths.h"

#include <vector>

#include "pc/emu/dos_names.h"
#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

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

ResolvedPath resolve_path(const DosState& dos, const std::string& name, Want want) {
  ResolvedPath p;
  std::string s = name;
  p.drive = dos.drive;
  if (s.size() >= 2 && s[1] == ':') {
    const char d = upper(s[0]);
    if (d < 'A' || d > 'Z') {
      p.error = PathNotFound;
      return p;
    }
    p.drive = uint8_t(d - 'A');
    s = s.substr(2);
  }
  if (s.empty()) {
    p.error = want == Want::File ? FileNotFound : PathNotFound;
    return p;
  }

  // The parts from the root, as written.
  std::vector<std::string> parts;
  const bool absolute = is_separator(s[0]);
  if (!absolute && !dos.directories[p.drive].empty()) {
    // DOS keeps the current directory as names only; one that holds "." or
    // ".." (a machine file may say so) is no directory.
    for (const std::string& d : split(dos.directories[p.drive])) {
      std::string checked;
      if (!dos_name_part(d, checked)) {
        p.error = PathNotFound;
        return p;
      }
      parts.push_back(checked);
    }
  }
  const std::vector<std::string> given = split(absolute ? s.substr(1) : s);
  bool ends_in_directory = false;  // the last part is ".", ".." or the root
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& part = given[i];
    const bool last = i + 1 == given.size();
    ends_in_directory = false;
    if (part.empty()) {
      if (last && (want == Want::Directory || given.size() == 1)) {
        ends_in_directory = true;  // "C:\" or a trailing backslash on a directory
        continue;
      }
      p.error = PathNotFound;
      return p;
    }
    if (part == ".") {
      ends_in_directory = true;
      continue;
    }
    if (part == "..") {
      if (parts.empty()) {  // above the root
        p.error = PathNotFound;
        return p;
      }
      parts.pop_back();
      ends_in_directory = true;
      continue;
    }
    std::string checked;
    if (!dos_name_part(part, checked)) {
      p.error = last && want == Want::File ? FileNotFound : PathNotFound;
      return p;
    }
    parts.push_back(checked);
  }
  for (size_t i = 0; i < parts.size(); ++i) p.dos += (i ? "\\" : "") + upper_case(parts[i]);

  StoreError store_error = StoreError::None;
  p.folder = open_drive_root(dos.disk, store_error);
  if (!p.folder) {
    p.error = error_from_store(store_error, PathNotFound);
    return p;
  }
  const size_t directories = want == Want::File && !ends_in_directory ? parts.size() - 1 : parts.size();
  for (size_t i = 0; i < directories; ++i) {
    std::string host, found;
    if (!host_name(parts[i], host) || !p.folder->find(host, found)) {
      p.error = PathNotFound;
      return p;
    }
    std::unique_ptr<DriveFolder> next = p.folder->folder(found, store_error);
    if (!next) {
      p.error = error_from_store(store_error, PathNotFound);
      return p;
    }
    p.folder = std::move(next);
  }
  if (directories == parts.size()) {
    p.exists = true;
    p.directory = true;
    return p;
  }

  const std::string& last = parts.back();
  if (const char* device = device_name(last)) {
    p.device = true;
    p.device_name = device;
    p.exists = true;
    return p;
  }
  std::string host;
  if (!host_name(last, host)) {
    p.error = FileNotFound;
    return p;
  }
  if (!p.folder->find(host, p.entry)) {
    p.entry = host;  // a new file: named as written
    return p;
  }
  switch (p.folder->kind(p.entry)) {
    case EntryKind::Missing: break;  // gone since it was listed: made anew
    case EntryKind::File: p.exists = true; break;
    case EntryKind::Folder: p.exists = p.directory = true; break;
    case EntryKind::Other: p.error = AccessDenied; break;  // a link, device, FIFO
  }
  return p;
}

}  // namespace emu::dos
