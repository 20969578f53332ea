#include "host/terminal/machine_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>

#include "host/folder_of.h"
#include "host/write_all.h"
#include "pc/emu/machine_file.h"

namespace pigmento::terminal {

using host::folder_of;
using host::write_all;

namespace {

using Fault = emu::MachineFileError::Fault;

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool make_folders(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == "/") return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!make_folders(folder_of(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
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

}  // namespace

// Moves a bad machine file aside under a name of its own, so that every
// one is kept: FILE.<date>-<time>.invalid, or FILE.<date>-<time>-N.invalid.
std::string keep_aside(const std::string& path) {
  char stamp[32];
  const time_t now = time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 1000; ++n) {
    const std::string aside =
        path + "." + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".invalid";
    if (rename_keeping(path, aside)) return aside;
    if (errno != EEXIST) break;
  }
  return {};
}

// Temporary files of saves that never got to their rename: FILE.tmp<pid>.
// Every save writes its own under the lock, so with the lock held any that
// is there was left by a run that was killed.
void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path), prefix = name_of(path) + ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    const std::string full = folder + "/" + name;
    struct stat st;
    if (lstat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(full.c_str());  // a link goes, not what it names
  }
  closedir(dir);
}

namespace {

std::string absolute_or_empty(const char* folder) {
  return folder != nullptr && folder[0] == '/' ? folder : "";
}

}  // namespace

std::string default_machine_path() {
  std::string base = absolute_or_empty(std::getenv("XDG_STATE_HOME"));
  if (base.empty()) {
    std::string home = absolute_or_empty(std::getenv("HOME"));
    if (home.empty()) {
      const passwd* user = getpwuid(getuid());
      home = absolute_or_empty(user != nullptr ? user->pw_dir : nullptr);
    }
    if (home.empty()) return {};
    base = home + "/.local/state";
  }
  return base + "/pigmento/machine.json";
}

LoadedMachine load_machine(const std::string& path, const LockWait& wait) {
  LoadedMachine result;
  if (path.empty()) {
    result.refusal = "pigmento: the machine file's name is empty";
    return result;
  }
  // Nothing but a regular file is read, nor a lock made beside anything
  // else: read_machine_file looks before it opens.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    try {
      emu::read_machine_file(path);
    } catch (const emu::MachineFileError& e) {
      if (e.fault() == Fault::Missing) return result;  // the first run
      result.refusal = std::string("pigmento: ") + e.what();
      return result;
    }
  }

  StoreLock lock(path, wait);
  if (!lock.held()) {
    result.refusal = "pigmento: " + lock.error();
    return result;
  }
  std::string problem;
  try {
    result.config = emu::load_machine_file(path);
    result.fresh = false;
    return result;
  } catch (const emu::MachineFileError& e) {
    if (e.fault() == Fault::Missing) return result;  // gone since: a first run after all
    if (e.fault() != Fault::Content) {
      result.refusal = std::string("pigmento: ") + e.what();
      return result;
    }
    problem = e.what();
  } catch (const std::bad_alloc&) {
    result.refusal = "pigmento: " + path + ": not enough memory to read it";
    return result;
  } catch (const std::exception& e) {  // whatever else the parser may throw
    problem = path + ": " + e.what();
  }
  result.config = emu::MachineConfig{};
  const std::string aside = keep_aside(path);
  if (!aside.empty())
    result.warning = "pigmento: " + problem + "; kept as " + aside + ", starting from a freshly booted PC";
  else
    result.warning = "pigmento: " + problem + "; starting from a freshly booted PC";
  return result;
}

bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error,
                  const LockWait& wait) {
  if (path.empty()) {
    *error = "the machine file's name is empty";
    return false;
  }
  const std::string folder = folder_of(path);
  if (!make_folders(folder)) {
    *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = emu::machine_file_json(config).dump(2) + "\n";
  // Never renamed over anything but a regular file; looked at before the
  // lock is made beside it, and again once it is held.
  const auto regular_or_none = [&] {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    *error = path + " is not a regular file";
    return false;
  };
  if (!regular_or_none()) return false;
  StoreLock lock(path, wait);
  if (!lock.held()) {
    *error = lock.error();
    return false;
  }
  if (!regular_or_none()) return false;
  remove_stale_temporaries(path);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    if (ok) saved_errno = errno;
    unlink(temporary.c_str());
    *error = "cannot write " + path + ": " + std::strerror(saved_errno);
    return false;
  }
  return true;
}

}  // namespace pigmento::terminal
