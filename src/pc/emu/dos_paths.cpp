#include "pc/emu/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

constexpr const char* DeviceNames[] = {"CON",  "NUL",  "PRN",  "AUX",  "COM1", "COM2",  "COM3",
                                       "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters DOS refuses in a name: blanks and control codes, and these.
bool valid_name_char(unsigned char c) {
  return c > 0x20 && std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A host path stays within the disk: no link may lead out of it.
bool inside(const std::string& root, const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return false;
  const std::string r = resolved;
  return r == root || (r.size() > root.size() && r.compare(0, root.size(), root) == 0 &&
                       (root.back() == '/' || r[root.size()] == '/'));
}

// The entry of host directory `dir` that DOS sees as `part`: its name
// upper-cased is that DOS name. Of several, the first in byte order.
bool find_entry(const std::string& dir, const std::string& part, std::string& found) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string dos;
    if (!dos_name_part(name, dos) || dos.size() != name.size()) continue;  // not a DOS name
    std::string up = name;
    for (char& c : up) c = upper(c);
    if (up != part) continue;
    if (!any || name < found) found = name;
    any = true;
  }
  ::closedir(d);
  return any;
}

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

bool dos_name_part(const std::string& part, std::string& out) {
  const size_t dot = part.find('.');
  std::string base = part.substr(0, dot), ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty()) return false;
  for (unsigned char c : base)
    if (!valid_name_char(c)) return false;
  for (unsigned char c : ext)
    if (!valid_name_char(c)) return false;  // a second dot too
  // DOS cuts a longer name part to 8 characters and the extension to 3.
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  out.clear();
  for (char c : base) out += upper(c);
  if (dot != std::string::npos && !ext.empty()) {
    out += '.';
    for (char c : ext) out += upper(c);
  }
  return true;
}

uint16_t error_from_host(int host_errno, uint16_t not_found) {
  switch (host_errno) {
    case ENOENT: return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return PathNotFound;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EROFS: return WriteProtected;
    default: return AccessDenied;  // EACCES, EPERM, EISDIR, a full directory, ...
  }
}

ResolvedPath resolve_path(const Board& board, const std::string& name, Want want) {
  ResolvedPath p;
  std::string s = name;
  p.drive = board.dos.drive;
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

  // The parts in DOS form, from the root.
  std::vector<std::string> parts;
  const bool absolute = is_separator(s[0]);
  if (!absolute && !board.dos.directories[p.drive].empty()) {
    for (const std::string& d : split(board.dos.directories[p.drive])) parts.push_back(d);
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
    std::string dos;
    if (!dos_name_part(part, dos)) {
      p.error = last && want == Want::File ? FileNotFound : PathNotFound;
      return p;
    }
    parts.push_back(dos);
  }

  const std::string& root = board.dos.disk;
  const size_t directories = want == Want::File && !ends_in_directory ? parts.size() - 1 : parts.size();
  std::string host = root;
  for (size_t i = 0; i < directories; ++i) {
    std::string found;
    if (!find_entry(host, parts[i], found) || !is_directory(host + "/" + found) ||
        !inside(root, host + "/" + found)) {
      p.error = PathNotFound;
      return p;
    }
    host += "/" + found;
  }
  for (size_t i = 0; i < parts.size(); ++i) p.dos += (i ? "\\" : "") + parts[i];

  if (directories == parts.size()) {
    p.host = host;
    p.exists = true;
    p.directory = true;
    return p;
  }
  const std::string& last = parts.back();
  const std::string base = last.substr(0, last.find('.'));
  for (const char* device : DeviceNames) {
    if (base == device) {
      p.device = true;
      p.device_name = device;
      p.exists = true;
      return p;
    }
  }
  std::string found;
  if (find_entry(host, last, found)) {
    p.host = host + "/" + found;
    if (!inside(root, p.host)) {
      p.error = AccessDenied;
      return p;
    }
    p.exists = true;
    p.directory = is_directory(p.host);
  } else {
    p.host = host + "/" + last;  // a new file gets DOS's upper-case name
  }
  return p;
}

}  // namespace emu::dos
