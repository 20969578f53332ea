// Runs the `pigmento` binary headless for scenario tests, header-only.
//
//   #include "support/headless_runner.h"      // tests/ is on the include path
//   using pigmento::test::HeadlessRequest;
//
//   HeadlessRequest request;
//   request.parameters = {"HI", "!0"};         // the program's parameters (after --)
//   request.script = "key Down\nkey Enter\n";  // input script (--input); "" = none
//   request.machine = nlohmann::json{{"rows", 50}};  // machine file (--machine); unset = none
//   request.host_options = {"--max-ms", "60000"};    // further host options
//   request.screenshot = true;                 // --screenshot, path in run.screenshot
//   request.files = {{"OLD.BAT", "@echo off\r\n"}};  // files put on the disk first
//   pigmento::test::HeadlessRun run = pigmento::test::run_headless(request);
//
//   run.exit_status          host exit status (128 + signal when killed)
//   run.out, run.err         standard output bytes and standard error text
//   run.report               the report (nlohmann::json; null when none was written)
//   run.end()                report "end": "exit", "waiting" or "timeout"
//   run.screen_row(r)        report row r (1-based) as UTF-8
//   run.cp437_row(r)         the same row as code page 437 bytes
//   run.attribute(c, r)      attribute byte of column c, row r (1-based)
//   run.offscreen_row(r)     row r of the off-screen area, code page 437 bytes
//   run.stdout_bytes()       DOS standard output bytes from the report
//   run.disk                 the machine's disk: a fresh temporary directory
//   run.file("NAME")         contents of a file on the disk ("" when missing)
//   run.has_file("NAME")
//
// Every run gets its own temporary directory; the run's working directory is
// its disk/ folder, which is the machine's disk unless the machine file names
// another. Host files (script, machine file, report, screenshot) live beside
// it in host/, out of the program's sight. The directory is removed when the
// HeadlessRun goes away, unless PIGMENTO_KEEP_TEST_DIRS is set.
//
// PIGMENTO_BINARY (set by tests/CMakeLists.txt) names the binary; a run that
// takes longer than `wall_timeout_s` of real time is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pigmento::test {

struct HeadlessRequest {
  std::vector<std::string> parameters;
  std::string script;
  std::optional<nlohmann::json> machine;
  std::vector<std::string> host_options;
  bool screenshot = false;
  std::vector<std::pair<std::string, std::string>> files;
  int wall_timeout_s = 120;
};

namespace detail {

// Code page 437 as the report shows it: 0 as U+0000, 1-31 and 127 as their
// pictures, 255 as U+00A0.
inline char32_t cp437_to_unicode(uint8_t b) {
  static constexpr char16_t kLow[32] = {
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static constexpr char16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  if (b < 32) return kLow[b];
  if (b == 127) return 0x2302;
  if (b > 127) return kHigh[b - 128];
  return b;
}

inline std::u32string utf8_to_u32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The report's form of a row back to code page 437 bytes ('?' for a code
// point outside it, which the host never writes).
inline std::string unicode_row_to_cp437(const std::string& utf8) {
  std::string out;
  for (char32_t cp : utf8_to_u32(utf8)) {
    int byte = -1;
    for (int b = 0; b < 256 && byte < 0; ++b)
      if (cp437_to_unicode(static_cast<uint8_t>(b)) == cp) byte = b;
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return out;
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace detail

class HeadlessRun {
 public:
  int exit_status = -1;
  std::string out;
  std::string err;
  nlohmann::json report;
  std::filesystem::path root, disk, screenshot;

  HeadlessRun() = default;
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;
  HeadlessRun(HeadlessRun&& other) noexcept { *this = std::move(other); }
  HeadlessRun& operator=(HeadlessRun&& other) noexcept {
    if (this != &other) {
      remove_root();
      exit_status = other.exit_status;
      out = std::move(other.out);
      err = std::move(other.err);
      report = std::move(other.report);
      root = std::move(other.root);
      disk = std::move(other.disk);
      screenshot = std::move(other.screenshot);
      other.root.clear();
    }
    return *this;
  }
  ~HeadlessRun() { remove_root(); }

  std::string end() const { return report.is_object() ? report.value("end", "") : ""; }
  std::string screen_row(int row) const { return report.at("screen").at(row - 1).get<std::string>(); }
  std::string cp437_row(int row) const { return detail::unicode_row_to_cp437(screen_row(row)); }
  std::string offscreen_row(int row) const {
    return detail::unicode_row_to_cp437(report.at("offscreen").at(row - 1).get<std::string>());
  }
  uint8_t attribute(int column, int row) const {
    const std::string hex = report.at("attributes").at(row - 1).get<std::string>();
    return static_cast<uint8_t>(std::stoi(hex.substr(size_t(column - 1) * 2, 2), nullptr, 16));
  }
  std::string stdout_bytes() const {
    std::string bytes;
    for (char32_t cp : detail::utf8_to_u32(report.at("stdout").get<std::string>()))
      bytes.push_back(static_cast<char>(cp));
    return bytes;
  }
  bool has_file(const std::string& name) const { return std::filesystem::exists(disk / name); }
  std::string file(const std::string& name) const {
    return has_file(name) ? detail::read_all(disk / name) : std::string();
  }

 private:
  void remove_root() {
    if (root.empty() || std::getenv("PIGMENTO_KEEP_TEST_DIRS")) return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    root.clear();
  }
};

// Runs PIGMENTO_BINARY (or `binary`) --headless with the request.
inline HeadlessRun run_headless(const HeadlessRequest& request, const std::string& binary =
#ifdef PIGMENTO_BINARY
                                                                     PIGMENTO_BINARY
#else
                                                                     "pigmento"
#endif
) {
  namespace fs = std::filesystem;
  HeadlessRun run;
  std::string pattern = (fs::temp_directory_path() / "pigmento-run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  run.root = pattern;
  run.disk = run.root / "disk";
  const fs::path host = run.root / "host";
  fs::create_directories(run.disk);
  fs::create_directories(host);
  for (const auto& [name, content] : request.files) {
    fs::create_directories((run.disk / name).parent_path());
    std::ofstream(run.disk / name, std::ios::binary) << content;
  }

  std::vector<std::string> args = {binary, "--headless"};
  const fs::path report = host / "report.json";
  args.insert(args.end(), {"--report", report.string()});
  if (request.machine) {
    std::ofstream(host / "machine.json") << request.machine->dump(2);
    args.insert(args.end(), {"--machine", (host / "machine.json").string()});
  }
  if (!request.script.empty()) {
    std::ofstream(host / "input.txt", std::ios::binary) << request.script;
    args.insert(args.end(), {"--input", (host / "input.txt").string()});
  }
  if (request.screenshot) {
    run.screenshot = host / "screen.png";
    args.insert(args.end(), {"--screenshot", run.screenshot.string()});
  }
  args.insert(args.end(), request.host_options.begin(), request.host_options.end());
  args.push_back("--");
  args.insert(args.end(), request.parameters.begin(), request.parameters.end());

  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);
    if (chdir(run.disk.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request.wall_timeout_s);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (poll(fds, 2, killed ? 1000 : static_cast<int>(std::min<int64_t>(left.count(), 1000))) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (killed) run.err += "\n[headless_runner: killed after the wall-clock limit]\n";

  if (fs::exists(report)) {
    const std::string text = detail::read_all(report);
    run.report = nlohmann::json::parse(text, nullptr, false);
  }
  return run;
}

// Shorthand: a script and parameters on the default machine.
inline HeadlessRun run_headless(const std::string& script, std::vector<std::string> parameters = {}) {
  HeadlessRequest request;
  request.script = script;
  request.parameters = std::move(parameters);
  return run_headless(request);
}

}  // namespace pigmento::test
