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
#include "host/link_target.h"
#include "front/services/machine_merge.h"
#include "host/write_all.h"
#include "pc/emu/machine_file.h"

namespace pigmento::terminal {

using host::folder_of;
using host::link_target;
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

std::string default_state_folder() {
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
  return base + "/pigmento";
}

std::string default_machine_path() {
  const std::string folder = default_state_folder();
  return folder.empty() ? folder : folder + "/machine.json";
}

namespace {

// Why no run of this host can use a machine file's PC, or empty: every run
// keeps its files on drive C:, and the program needs a VGA.
std::string unusable_here(const emu::MachineConfig& config) {
  if (config.empty_drives.find('C') != std::string::npos)
    return "\"empty_drives\" names C:, the drive every run keeps its files on";
  if (config.adapter != emu::MachineConfig::Adapter::Vga) return "the program needs a VGA, not the adapter it names";
  return {};
}

// The machine file's text, parsed, under the lock. Throws MachineFileError
// (and what the parser throws); a content problem as Fault::Content.
emu::MachineConfig read_usable(const std::string& path) {
  emu::MachineConfig config = emu::load_machine_file(path);
  const std::string unusable = unusable_here(config);
  if (!unusable.empty()) throw emu::MachineFileError(path, 0, unusable);
  return config;
}

// Writes `text` over the regular file `target` (or where none is yet),
// keeping its mode, with the lock held.
bool write_locked(const std::string& target, const std::string& text, std::string* error) {
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    *error = target + " is not a regular file";
    return false;
  }
  if (exists && ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    *error = target + " may not be written (mode " + mode + "); it is left as it is";
    return false;
  }
  remove_stale_temporaries(target);
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && write_all(fd, text) && fsync(fd) == 0;
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
    if (ok) saved_errno = errno;
    unlink(temporary.c_str());
    *error = "cannot write " + target + ": " + std::strerror(saved_errno);
    return false;
  }
  return true;
}

// Never anything but a regular file is replaced; looked at before the lock
// is made beside it, and again once it is held.
bool regular_or_none(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  *error = path + " is not a regular file";
  return false;
}

// The folders made and the lock taken for a save to `target`, the file the
// machine file's name `path` stands for. The lock is beside the name, where
// every run given that name looks for it.
std::unique_ptr<StoreLock> lock_for_saving(const std::string& path, const std::string& target, const LockWait& wait,
                                           std::string* error) {
  for (const std::string& folder : {folder_of(path), folder_of(target)}) {
    if (!make_folders(folder)) {
      *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  if (!regular_or_none(target, error)) return nullptr;
  auto lock = std::make_unique<StoreLock>(path, wait);
  if (!lock->held()) {
    *error = lock->error();
    return nullptr;
  }
  return lock;
}

std::string text_of(const emu::MachineConfig& config) { return emu::machine_file_json(config).dump(2) + "\n"; }

}  // namespace

LoadedMachine load_machine(const std::string& path, const LockWait& wait, LoadFor use) {
  LoadedMachine result;
  if (path.empty()) {
    result.refusal = "pigmento: the machine file's name is empty";
    return result;
  }
  const std::string target = link_target(path);
  // Nothing but a regular file is read, nor a lock made beside anything
  // else: read_machine_file looks before it opens.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    try {
      emu::read_machine_file(path);
    } catch (const emu::MachineFileError& e) {
      if (e.fault() != Fault::Missing) {
        result.refusal = std::string("pigmento: ") + e.what();
        return result;
      }
      // The first run, unless another saves first. A command-line run
      // holds the lock from here all the same; when it cannot be had, the
      // save says why.
      if (use != LoadFor::CommandLine) return result;
      std::string ignored;
      result.lock = lock_for_saving(path, target, wait, &ignored);
      if (!result.lock) return result;
    }
  }

  // Read under the lock; a command-line run keeps it.
  std::unique_ptr<StoreLock> reading;
  if (!result.lock) {
    reading = std::make_unique<StoreLock>(path, wait);
    if (!reading->held()) {
      result.refusal = "pigmento: " + reading->error();
      return result;
    }
    if (use == LoadFor::CommandLine) result.lock = std::move(reading);
  }
  std::string problem;
  try {
    result.config = read_usable(path);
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
  if (use == LoadFor::Reapply) {
    result.refusal = "pigmento: " + problem + "; nothing reapplied (the next run keeps it aside)";
    return result;
  }
  const std::string aside = keep_aside(target);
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
  const std::string target = link_target(path);
  const std::unique_ptr<StoreLock> lock = lock_for_saving(path, target, wait, error);
  return lock && regular_or_none(target, error) && write_locked(target, text_of(config), error);
}

SaveOutcome save_machine(const std::string& path, LoadedMachine& loaded, const emu::MachineConfig& next,
                         const LockWait& wait) {
  SaveOutcome outcome;
  if (loaded.lock) {
    const std::string target = link_target(path);
    outcome.saved = regular_or_none(target, &outcome.error) && write_locked(target, text_of(next), &outcome.error);
    loaded.lock.reset();
    return outcome;
  }
  if (path.empty()) {
    outcome.error = "the machine file's name is empty";
    return outcome;
  }
  const std::string target = link_target(path);
  const std::unique_ptr<StoreLock> lock = lock_for_saving(path, target, wait, &outcome.error);
  if (!lock || !regular_or_none(target, &outcome.error)) return outcome;
  // The latest machine, as another run may have saved it since the load.
  emu::MachineConfig theirs = loaded.config;
  try {
    theirs = read_usable(path);
  } catch (const emu::MachineFileError& e) {
    if (e.fault() == Fault::Content) {
      const std::string aside = keep_aside(target);
      outcome.notice = std::string("pigmento: ") + e.what() + (aside.empty() ? "" : "; kept as " + aside);
    } else if (e.fault() != Fault::Missing) {
      outcome.error = e.what();  // never replaced unread
      return outcome;
    }
  } catch (const std::exception& e) {
    outcome.notice = "pigmento: " + path + ": " + e.what() + "; replaced by the chart's machine";
  }
  const front::MergedMachine merged = front::merge_machines(loaded.config, theirs, next);
  const std::string combined = front::merge_notice(path, merged);
  if (outcome.notice.empty() && !combined.empty()) outcome.notice = "pigmento: " + combined;
  outcome.saved = write_locked(target, text_of(merged.config), &outcome.error);
  return outcome;
}

}  // namespace pigmento::terminal
