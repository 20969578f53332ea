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
#include <optional>
#include <nlohmann/json.hpp>

#include "front/services/folder_of.h"
#include "front/services/link_target.h"
#include "front/services/machine_merge.h"
#include "host/terminal/state_file.h"
#include "pc/emu/machine_file.h"

namespace pigmento::terminal {

using front::folder_of;
using front::link_target;

namespace {

using Fault = emu::MachineFileError::Fault;

bool make_folders(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == "/") return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!make_folders(folder_of(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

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
  return replace_file(target, text, exists ? st.st_mode & 07777 : 0600, error);
}

// Never anything but a regular file is replaced; looked at before the lock
// is made beside it, and again once it is held.
bool regular_or_none(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  *error = path + " is not a regular file";
  return false;
}

// The file a save to the name `path` writes, with its lock held.
struct SavePlace {
  std::string file;  // the file itself (real_name)
  std::unique_ptr<StoreLock> lock;
};

// The folders of the name made (never along a link's target: a link to a
// folder that is not there is refused), and the lock beside the file taken.
bool place_for_saving(const std::string& path, const LockWait& wait, SavePlace* place, std::string* error) {
  if (path.empty()) {
    *error = "the machine file's name is empty";
    return false;
  }
  if (!make_folders(folder_of(path))) {
    *error = "cannot make the folder " + folder_of(path) + ": " + std::strerror(errno);
    return false;
  }
  place->file = real_name(path);
  if (place->file.empty()) {
    const std::string target = link_target(path);
    *error = target == path ? "cannot find the folder " + folder_of(path) + ": " + std::strerror(errno)
                            : path + " is a symbolic link to " + target +
                                  ", whose folder is not there; no folder is made along a link";
    return false;
  }
  if (!regular_or_none(place->file, error)) return false;
  place->lock = std::make_unique<StoreLock>(place->file + ".lock", LockKind::kExclusive, wait);
  if (!place->lock->held()) {
    *error = place->lock->error();
    return false;
  }
  return regular_or_none(place->file, error);
}

std::string text_of(const emu::MachineConfig& config) { return emu::machine_file_json(config).dump(2) + "\n"; }

// Two machines that differ at most in the clock, which every run sets anew.
bool same_machine(const emu::MachineConfig& a, const emu::MachineConfig& b) {
  nlohmann::ordered_json ja = emu::machine_file_json(a), jb = emu::machine_file_json(b);
  ja.erase("time");
  jb.erase("time");
  return ja == jb;
}

// The lock of the machine file `path` names, beside the file itself (beside
// the name when its folder went meanwhile: the lock then cannot be made).
std::string lock_name(const std::string& path) {
  const std::string file = real_name(path);
  return (file.empty() ? path : file) + ".lock";
}

// The file read again under the writer's lock, after another run's save of
// a broken one: kept aside when it is still broken.
void set_aside_broken(const std::string& path, const LockWait& wait, LoadedMachine& result,
                      const std::string& problem) {
  StoreLock lock(lock_name(path), LockKind::kExclusive, wait);
  if (lock.held()) {
    try {
      result.config = read_usable(path);
      result.fresh = false;
      return;  // good since: another run saved over it
    } catch (const std::exception&) {
    }
  }
  result.config = emu::MachineConfig{};
  const std::string aside = lock.held() ? keep_aside(real_name(path)) : std::string();
  if (!aside.empty())
    result.warning = "pigmento: " + problem + "; kept as " + aside + ", starting from a freshly booted PC";
  else
    result.warning = "pigmento: " + problem + "; starting from a freshly booted PC";
}

}  // namespace

LoadedMachine load_machine(const std::string& path, const LockWait& wait, LoadFor use) {
  LoadedMachine result;
  result.use = use;
  if (path.empty()) {
    result.refusal = "pigmento: the machine file's name is empty";
    return result;
  }
  // Nothing but a regular file is read, nor a lock made beside anything
  // else: read_machine_file looks before it opens. No file: the first run.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    try {
      emu::read_machine_file(path);
    } catch (const emu::MachineFileError& e) {
      if (e.fault() != Fault::Missing) result.refusal = std::string("pigmento: ") + e.what();
      return result;
    }
  }
  // Read under a shared lock (a save replaces the file by a rename, so a
  // folder where no lock can be made is read without one; an export, which
  // waits for nothing, reads without one always).
  std::string problem;
  {
    std::optional<StoreLock> reading;
    if (use != LoadFor::Export) reading.emplace(lock_name(path), LockKind::kShared, wait);
    if (reading && !reading->held() && !reading->unwritable_folder()) {
      result.refusal = "pigmento: " + reading->error();
      return result;
    }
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
  }
  result.config = emu::MachineConfig{};
  if (use == LoadFor::Reapply || use == LoadFor::Export) {
    result.refusal = "pigmento: " + problem + (use == LoadFor::Reapply ? "; nothing reapplied" : "; nothing exported") +
                     " (the next run keeps it aside)";
    return result;
  }
  set_aside_broken(path, wait, result, problem);
  return result;
}

bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error,
                  const LockWait& wait) {
  SavePlace place;
  return place_for_saving(path, wait, &place, error) && write_locked(place.file, text_of(config), error);
}

SaveOutcome save_machine(const std::string& path, LoadedMachine& loaded, const emu::MachineConfig& next,
                         const LockWait& wait) {
  SaveOutcome outcome;
  // A run that changed nothing leaves the file as it is, whatever another
  // run saved meanwhile: nothing is locked, read or written.
  if (same_machine(loaded.config, next)) {
    outcome.saved = true;
    return outcome;
  }
  SavePlace place;
  if (!place_for_saving(path, wait, &place, &outcome.error)) return outcome;
  // The latest machine, as another run may have saved it since the load.
  emu::MachineConfig theirs = loaded.config;
  bool there = false;
  try {
    theirs = read_usable(place.file);
    there = true;
  } catch (const emu::MachineFileError& e) {
    if (e.fault() == Fault::Content) {
      const std::string aside = keep_aside(place.file);
      outcome.notice = std::string("pigmento: ") + e.what() + (aside.empty() ? "" : "; kept as " + aside);
    } else if (e.fault() != Fault::Missing) {
      outcome.error = e.what();  // never replaced unread
      return outcome;
    }
  } catch (const std::exception& e) {
    outcome.notice = "pigmento: " + path + ": " + e.what() + "; replaced by the chart's machine";
  }
  const front::MergedMachine merged = front::merge_machines(loaded.config, theirs, next);
  // Another command-line run's change is one more of the same kind; only
  // the chart, open for minutes, says what it combined.
  const std::string combined = loaded.use == LoadFor::Chart ? front::merge_notice(path, merged) : std::string();
  if (outcome.notice.empty() && !combined.empty()) outcome.notice = "pigmento: " + combined;
  if (there && same_machine(theirs, merged.config)) {
    outcome.saved = true;  // another run saved the same already
    return outcome;
  }
  outcome.saved = write_locked(place.file, text_of(merged.config), &outcome.error);
  return outcome;
}

}  // namespace pigmento::terminal
