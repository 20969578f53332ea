// The file a name stands for when it is a symbolic link, for the hosts'
// own files that are replaced by a rename: the rename must replace the
// file the link names, never the link.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "front/services/folder_of.h"

namespace pigmento::front {

inline constexpr int kMaxLinks = 40;  // the kernel's own bound on a path's links

// Follows the links at `path`'s last part to the name that is no link (the
// name itself when it is none); a link that names nothing yet leads to the
// name it would create.
inline std::string link_target(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return path;
    const std::string next(target.data(), size_t(n));
    path = next[0] == '/' ? next : folder_of(path) + "/" + next;
  }
  return path;
}

}  // namespace pigmento::front
