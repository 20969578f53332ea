#include "host/terminal/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "front/services/folder_of.h"
#include "front/services/link_target.h"
#include "pc/emu/write_all.h"

namespace pigmento::terminal {

using front::folder_of;

namespace {

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Renames `from` to `to` unless `to` is there; false with errno EEXIST
// when it is.
bool rename_keeping(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without it: a second name, then the first one goes.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// The writer of FILE.tmp<pid> is gone: its process is no more (this
// process has none while it looks), and no one holds the file's lock.
bool writer_gone(const std::string& temporary, pid_t pid) {
  if (pid != getpid() && (kill(pid, 0) == 0 || errno != ESRCH)) return false;
  const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP;  // a link planted there goes, not what it names
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

}  // namespace

std::string real_name(const std::string& path) {
  const std::string target = front::link_target(path);
  char* folder = realpath(folder_of(target).c_str(), nullptr);
  if (folder == nullptr) return {};
  std::string name = folder;
  std::free(folder);
  return (name == "/" ? name : name + "/") + name_of(target);
}

bool sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that keeps no folder on a disk has nothing to sync.
  const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

bool replace_file(const std::string& target, const std::string& text, mode_t mode, std::string* error) {
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  // Locked while it is written: a sweep by another run leaves it alone.
  bool ok = flock(fd, LOCK_EX) == 0 && fchmod(fd, mode) == 0 && emu::write_all(fd, text) && fsync(fd) == 0;
  int saved_errno = errno;
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) ok = false, saved_errno = errno;
  if (!ok) unlink(temporary.c_str());
  close(fd);
  if (ok && !sync_folder(folder_of(target))) ok = false, saved_errno = errno;
  if (!ok) *error = "cannot write " + target + ": " + std::strerror(saved_errno);
  return ok;
}

// Every bad file is kept: FILE.<date>-<time>.invalid, or
// FILE.<date>-<time>-N.invalid.
std::string keep_aside(const std::string& path) {
  char stamp[32];
  const time_t now = time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 1000; ++n) {
    const std::string aside =
        path + "." + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".invalid";
    if (rename_keeping(path, aside)) {
      sync_folder(folder_of(path));
      return aside;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path), prefix = name_of(path) + ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.size() - prefix.size() > 9 || name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
      continue;
    const std::string full = folder + "/" + name;
    const pid_t pid = pid_t(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
    struct stat st;
    if (pid > 0 && lstat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && writer_gone(full, pid))
      unlink(full.c_str());
  }
  closedir(dir);
}

}  // namespace pigmento::terminal
