/*
 * Converts a terminal's colour record to and from a small JSON file named after its device.
 * Callers first get the path and the identity from the descriptor, then pass both to load and
 * save. Loading reports no errors: a file that does not parse or match gives an empty record.
 * Saving reports a failed write through *error.
 */
#include "host/terminal/terminal_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/terminal/machine_store.h"

namespace pigmento::terminal {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json rgb_json(Rgb c) { return json::array({c.r, c.g, c.b}); }

// Takes exactly three unsigned numbers up to 255: [255, 128, 0] is a colour, [255, 128] and [0, 0,
// 256] are not.
std::optional<Rgb> rgb_from(const json& j) {
  if (!j.is_array() || j.size() != 3) return std::nullopt;
  Rgb c;
  uint8_t* channel[3] = {&c.r, &c.g, &c.b};
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number_unsigned() || j[i].get<unsigned>() > 255) return std::nullopt;
    *channel[i] = uint8_t(j[i].get<unsigned>());
  }
  return c;
}

json entry_json(const TerminalRecord::Entry& e) {
  return json{{"shown", rgb_json(e.shown)}, {"own", e.own ? rgb_json(*e.own) : json(nullptr)}};
}

// An entry counts as set only with a valid `shown`; a null `own`, as entry_json writes it, comes
// back as no value.
TerminalRecord::Entry entry_from(const json& j) {
  TerminalRecord::Entry e;
  if (!j.is_object()) return e;
  std::optional<Rgb> shown = rgb_from(j.value("shown", json()));
  if (!shown) return e;
  e.set = true;
  e.shown = *shown;
  e.own = rgb_from(j.value("own", json()));
  return e;
}

}  // namespace

std::optional<std::string> terminal_record_path(int fd) {
  const char* name = ttyname(fd);
  if (name == nullptr) return std::nullopt;
  std::string device = name;
  if (device.rfind("/dev/", 0) == 0) device.erase(0, 5);
  // /dev/pts/3 is pts/3 by now and becomes pts-3, one file name instead of a subdirectory.
  for (char& c : device)
    if (c == '/') c = '-';
  return fs::path(default_machine_path()).parent_path().string() + "/terminals/" + device + ".json";
}

std::string terminal_identity(int fd) {
  struct stat st;
  if (isatty(fd) != 1 || fstat(fd, &st) != 0) return {};
  return std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

TerminalRecord load_terminal_record(const std::string& path, const std::string& identity) {
  TerminalRecord record;
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return record;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return record;
  // A file without the key yields null here, which equals no identity string, so it is refused
  // too.
  if (!identity.empty() && j.value("terminal", json()) != json(identity)) return record;  // another one's
  if (const auto colours = j.find("colours"); colours != j.end() && colours->is_object())
    for (auto& [index, entry] : colours->items()) {
      // Clamping before the narrowing keeps a key such as 4294967296 from wrapping to 0 and
      // landing in slot 0.
      const long number = std::strtol(index.c_str(), nullptr, 10);  // as a stream reads an int
      const int i = int(std::clamp<long>(number, INT_MIN, INT_MAX));
      if (i >= 0 && i < 16) record.colour[i] = entry_from(entry);
    }
  record.foreground = entry_from(j.value("foreground", json()));
  record.background = entry_from(j.value("background", json()));
  return record;
}

bool save_terminal_record(const std::string& path, const TerminalRecord& record, std::string* error,
                          const std::string& identity) {
  std::error_code ec;
  if (record.empty()) {
    fs::remove(path, ec);
    return true;
  }
  json colours = json::object();
  for (int i = 0; i < 16; ++i)
    if (record.colour[i].set) colours[std::to_string(i)] = entry_json(record.colour[i]);
  json j{{"colours", colours}};
  if (!identity.empty()) j["terminal"] = identity;
  if (record.foreground.set) j["foreground"] = entry_json(record.foreground);
  if (record.background.set) j["background"] = entry_json(record.background);

  // ec goes unchecked here because a missing folder makes the fopen below fail.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    const std::string text = j.dump(2) + "\n";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    const bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose flushes the buffer, so a full disk may show only here; testing it before `written`
    // closes the stream even after a short write.
    if (out == nullptr || std::fclose(out) != 0 || !written) {
      *error = "cannot write " + temporary;
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot write " + path + ": " + ec.message();
    // The message is built first, since this call overwrites ec.
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace pigmento::terminal
