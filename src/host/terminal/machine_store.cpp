#include "host/terminal/machine_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>

#include "pc/emu/machine_file.h"

namespace pigmento::terminal {

namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool make_folders(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == "/") return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!make_folders(folder_of(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An exclusive flock on FILE.lock for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

bool read_all(const std::string& path, std::string* text, int* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

std::string default_machine_path() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr && *home ? home : ".") + "/.local/state";
  }
  return base + "/pigmento/machine.json";
}

LoadedMachine load_machine(const std::string& path) {
  LoadedMachine result;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return result;  // the first run

  FileLock lock(path);
  std::string text;
  int error = 0;
  std::string problem;
  if (!read_all(path, &text, &error)) {
    if (error == ENOENT) return result;
    problem = path + ": " + std::strerror(error);
  } else {
    try {
      result.config = emu::parse_machine_file(text, path);
      result.fresh = false;
      return result;
    } catch (const emu::MachineFileError& e) {
      problem = e.what();
    } catch (const std::exception& e) {  // whatever else the parser may throw
      problem = path + ": " + e.what();
    }
  }
  result.config = emu::MachineConfig{};
  const std::string aside = path + ".invalid";
  if (rename(path.c_str(), aside.c_str()) == 0)
    result.warning = "pigmento: " + problem + "; kept as " + aside + ", starting from a freshly booted PC";
  else
    result.warning = "pigmento: " + problem + "; starting from a freshly booted PC";
  return result;
}

bool save_machine(const std::string& path, const emu::MachineConfig& config, std::string* error) {
  const std::string folder = folder_of(path);
  if (!make_folders(folder)) {
    *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = emu::machine_file_json(config).dump(2) + "\n";
  FileLock lock(path);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
