/*
 * Keeps a TerminalRecord as a small JSON file per terminal device and reads it back. Loading runs
 * from a bounded read through a bounded parse to a check of which terminal the file belongs to,
 * and only then are fields taken, a malformed one being left at its default. Saving builds the
 * JSON first, then makes the folder, resolves the file name, takes the lock, and either replaces
 * or removes the file. The two sides share their key names, so a key renamed in one has to be
 * renamed in the other.
 */
#include "host/terminal/terminal_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/terminal/machine_store.h"
#include "host/terminal/state_file.h"
#include "host/terminal/store_lock.h"
#include "pc/emu/machine_file.h"

namespace pigmento::terminal {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json rgb_json(Rgb c) { return json::array({c.r, c.g, c.b}); }

// Takes exactly three unsigned integers: [255, 128, 0] gives a colour, while [256, 0, 0], [-1, 0,
// 0] or a two-element array gives none.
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

// An unknown own colour is written as null, which rgb_from turns back into no value because null
// is not an array.
json entry_json(const TerminalRecord::Entry& e) {
  return json{{"shown", rgb_json(e.shown)}, {"own", e.own ? rgb_json(*e.own) : json(nullptr)}};
}

// Without a valid "shown" the entry stays unset and "own" is not looked at; a bad "own" alone
// costs only that colour.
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

// For example /dev/pts/3 becomes pts/3, then pts-3, so the name holds no slash and the file sits
// directly in the terminals folder.
std::optional<std::string> terminal_record_path(int fd) {
  const char* name = ttyname(fd);
  if (name == nullptr) return std::nullopt;
  // Copied at once, since ttyname returns a static buffer that a later call may overwrite.
  std::string device = name;
  if (device.rfind("/dev/", 0) == 0) device.erase(0, 5);
  for (char& c : device)
    if (c == '/') c = '-';
  return fs::path(default_machine_path()).parent_path().string() + "/terminals/" + device + ".json";
}

// The nanoseconds are not zero-padded, so the text suits comparison for equality, not ordering or
// reading as a decimal.
std::string terminal_identity(int fd) {
  struct stat st;
  if (isatty(fd) != 1 || fstat(fd, &st) != 0) return {};
  return std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

namespace {

// The record's JSON, or why it is not one.
json parse_record(const std::string& text, std::string* problem) {
  if (text.size() > kTerminalRecordMaxBytes) {
    *problem = "is larger than " + std::to_string(kTerminalRecordMaxBytes / 1024) + " KiB, which no record is";
    return json();
  }
  // The parser does not recurse; values nested too deep are left out as it
  // goes, so they cost nothing, and the record is refused.
  bool too_deep = false;
  const json::parser_callback_t bounded = [&](int depth, json::parse_event_t, json&) {
    if (depth > kTerminalRecordMaxDepth) too_deep = true;
    return !too_deep;
  };
  // With exceptions off, malformed text comes back as a discarded value, which fails the is_object
  // test below. Depth is tested first, because what is left after dropping values may still be an
  // object.
  json j = json::parse(text, bounded, false);
  if (too_deep) *problem = "nests deeper than " + std::to_string(kTerminalRecordMaxDepth) + " levels";
  else if (!j.is_object()) *problem = "is not a terminal's record (JSON object)";
  return j;
}

}  // namespace

LoadedRecord load_terminal_record(const std::string& path, const std::string& identity, bool read_only) {
  LoadedRecord result;
  TerminalRecord& record = result.record;
  std::string text, problem;
  try {
    text = emu::read_machine_file(path, emu::MachineFileSource::RegularFile, kTerminalRecordMaxBytes);
  } catch (const emu::MachineFileError& e) {
    if (e.fault() == emu::MachineFileError::Fault::Missing) return result;
    if (e.fault() == emu::MachineFileError::Fault::Unreadable) return result;  // not ours to move
    problem = e.fault() == emu::MachineFileError::Fault::NotRegularFile ? "is not a regular file" : e.message();
  }
  json j;
  if (problem.empty()) j = parse_record(text, &problem);
  if (!problem.empty()) {
    const std::string aside = read_only ? std::string() : keep_aside(path);
    result.warning = "pigmento: " + path + " " + problem + (aside.empty() ? "" : "; kept as " + aside) +
                     "; this terminal's colours are taken as its own";
    return result;
  }
  // A file without a "terminal" key yields null here and so counts as another terminal's. j is
  // known to be an object by now, which value() requires.
  if (!identity.empty() && j.value("terminal", json()) != json(identity)) return result;  // another one's
  if (const auto colours = j.find("colours"); colours != j.end() && colours->is_object())
    for (auto& [index, entry] : colours->items()) {
      const long number = std::strtol(index.c_str(), nullptr, 10);  // as a stream reads an int
      // Clamping before narrowing keeps an index such as 4294967296 out of range instead of
      // letting it wrap to colour 0.
      const int i = int(std::clamp<long>(number, INT_MIN, INT_MAX));
      if (i >= 0 && i < 16) record.colour[i] = entry_from(entry);
    }
  record.foreground = entry_from(j.value("foreground", json()));
  record.background = entry_from(j.value("background", json()));
  // Comparing with json(true) makes a missing key or a wrong type, such as 1 or "yes", read as
  // false, where a typed get could throw.
  record.vga = j.value("vga_colours", json()) == json(true);
  record.silent = j.value("answers_nothing", json()) == json(true);
  record.unknown_pair_said = j.value("unknown_pair_said", json()) == json(true);
  // Both indices must be within 0 to 15, or neither is taken.
  if (const json pair = j.value("pair", json()); pair.is_array() && pair.size() == 2 && pair[0].is_number_unsigned() &&
                                                 pair[1].is_number_unsigned() && pair[0] < 16 && pair[1] < 16) {
    record.pair_foreground = pair[0].get<int>();
    record.pair_background = pair[1].get<int>();
  }
  return result;
}

bool save_terminal_record(const std::string& path, const TerminalRecord& record, std::string* error,
                          const std::string& identity) {
  json colours = json::object();
  for (int i = 0; i < 16; ++i)
    if (record.colour[i].set) colours[std::to_string(i)] = entry_json(record.colour[i]);
  json j{{"colours", colours}};
  if (!identity.empty()) j["terminal"] = identity;
  if (record.foreground.set) j["foreground"] = entry_json(record.foreground);
  if (record.background.set) j["background"] = entry_json(record.background);
  if (record.vga) j["vga_colours"] = true;
  if (record.silent) j["answers_nothing"] = true;
  if (record.unknown_pair_said) j["unknown_pair_said"] = true;
  if (record.pair_foreground >= 0) j["pair"] = json::array({record.pair_foreground, record.pair_background});

  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  // create_directories also returns false when the folder already exists; only ec tells that from
  // a failure.
  if (!fs::create_directories(folder, ec) && ec) {
    *error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::string file = real_name(path);
  if (file.empty()) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // Held until return, so the clean-up and the removal or replacement below happen under one lock.
  const StoreLock lock(file + ".lock", LockKind::kExclusive, LockWait{});
  if (!lock.held()) {
    *error = lock.error();
    return false;
  }
  remove_stale_temporaries(file);
  if (record.empty()) {
    // A file that is already gone counts as removed.
    if (unlink(file.c_str()) != 0 && errno != ENOENT) {
      *error = "cannot remove " + file + ": " + std::strerror(errno);
      return false;
    }
    sync_folder(fs::path(file).parent_path());
    return true;
  }
  return replace_file(file, j.dump(2) + "\n", 0600, error);
}

}  // namespace pigmento::terminal
