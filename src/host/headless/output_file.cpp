#include "host/headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "front/services/link_target.h"
#include "pc/emu/write_all.h"

namespace pigmento::headless {

using front::link_target;
using emu::write_all;

namespace {

bool fail(std::string* error, int number) {
  *error = std::strerror(number);
  return false;
}

// Written where it stands: a device, FIFO or terminal the caller named, or
// (`truncate`) a regular file whose folder takes no new file.
bool write_in_place(const std::string& path, std::string_view bytes, bool truncate, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0) return fail(error, errno);
  const bool ok = write_all(fd, bytes);
  const int saved = errno;
  if (close(fd) != 0 && ok) return fail(error, errno);
  return ok || fail(error, saved);
}

// A new file beside `target`, hidden while it is written; created with the
// mode a plain create would give (0666 less the umask).
int create_temporary(const std::string& target, std::string* name) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0;; ++attempt) {
    *name = folder + "." + base + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt >= 100) return fd;
  }
}

}  // namespace

bool write_output_file(const std::string& path, std::string_view bytes, std::string* error) {
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(error, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return write_in_place(path, bytes, false, error);
  // The file itself, through every link (also /dev/stdout redirected to a
  // file), so that the rename replaces the file and not a link to it.
  std::string target = link_target(path);
  if (exists) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return fail(error, errno);
    target = real;
    std::free(real);
  }

  std::string temporary;
  const int fd = create_temporary(target, &temporary);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) return write_in_place(target, bytes, true, error);
    return fail(error, errno);
  }
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && write_all(fd, bytes);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());  // this run's own file, never the target
    return fail(error, saved);
  }
  return true;
}

}  // namespace pigmento::headless
