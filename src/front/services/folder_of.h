// The folder part of a path, for the hosts' own files (the kept machine, a
// screenshot, a report).
#pragma once

#include <string>

namespace pigmento::front {

// "a/b/c" -> "a/b"; "/c" -> "/"; "c" -> ".".
inline std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace pigmento::front
