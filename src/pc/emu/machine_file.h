// Machine files: the JSON description of a PC at start (docs/headless.md has
// the keys). Reading checks every key's type and range and rejects unknown
// keys; errors name the file and line. Writing gives every key, so that the
// file starts a next run from exactly this configuration.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "pc/emu/machine.h"

namespace emu {

// A machine file that cannot be used: where and why.
class MachineFileError : public std::runtime_error {
 public:
  MachineFileError(std::string file, int line, std::string message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }        // 1-based; 0 when the file could not be read
  const std::string& message() const { return message_; }  // without file and line

 private:
  std::string file_;
  int line_;
  std::string message_;
};

// Parses the text of a machine file; `file` names it in errors.
MachineConfig parse_machine_file(const std::string& text, const std::string& file);

// The line of a top-level key in a machine file's text; 0 when it is not
// there or the text is not JSON.
int machine_file_key_line(const std::string& text, const std::string& key);

// Reads and parses the machine file at `path`.
MachineConfig load_machine_file(const std::string& path);

// The machine file of `config`, every key present.
nlohmann::ordered_json machine_file_json(const MachineConfig& config);

// Time of day in hundredths of a second since midnight as "HH:MM:SS.hh", and
// back (-1 when the text is not such a time).
std::string format_time_of_day(uint32_t hundredths);
int64_t parse_time_of_day(const std::string& text);

// The rows of text memory a cell override may name: 32 KiB of 160-byte rows.
inline constexpr int MachineFileCellRows = 204;

}  // namespace emu
