// Machine files: the JSON description of a PC at start (docs/headless.md has
// the keys). Reading checks every key's type and range and rejects unknown
// keys; errors name the file and line. Writing gives every key, so that the
// file starts a next run from exactly this configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "pc/emu/machine.h"

namespace emu {

// A machine file that cannot be used: where and why.
class MachineFileError : public std::runtime_error {
 public:
  enum class Fault {
    Content,         // read whole (or too large to be one): not a machine file
    Missing,         // no such file
    NotRegularFile,  // a folder, device, FIFO or socket: never read
    Unreadable,      // the system would not give the text (permissions, no file handles, I/O)
  };
  MachineFileError(std::string file, int line, std::string message, Fault fault = Fault::Content);
  const std::string& file() const { return file_; }
  int line() const { return line_; }        // 1-based; 0 when the file could not be read
  const std::string& message() const { return message_; }  // without file and line
  Fault fault() const { return fault_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
  Fault fault_;
};

// Bounds on what is read: far beyond any machine file (the largest, every
// cell of text memory overridden, is under 1 MiB; its values nest 3 deep),
// near enough that a hostile one costs little time and memory.
inline constexpr size_t MachineFileMaxBytes = 4u << 20;
inline constexpr int MachineFileMaxDepth = 16;

// Parses the text of a machine file; `file` names it in errors.
MachineConfig parse_machine_file(const std::string& text, const std::string& file);

// The line of a top-level key in a machine file's text; 0 when it is not
// there or the text is not JSON.
int machine_file_key_line(const std::string& text, const std::string& key);

// What may stand at a machine file's name. A file that is kept (and
// replaced, and locked beside) must be a regular file; one that is only
// read may also be a pipe or FIFO the caller hands over (`<(...)`).
enum class MachineFileSource { RegularFile, FileOrPipe };

// The text of the machine file at `path`, read up to a little past
// `max_bytes` (enough to tell that it is larger). What `source` does not
// take is refused before it is opened (a device, a folder; as a
// RegularFile a FIFO too, so that it cannot hang the reader). Throws
// MachineFileError with line 0. The hosts' other small JSON files (a
// terminal's record) are read with it too, with their own bound.
std::string read_machine_file(const std::string& path,
                              MachineFileSource source = MachineFileSource::RegularFile,
                              size_t max_bytes = MachineFileMaxBytes);

// Reads and parses the machine file at `path`.
MachineConfig load_machine_file(const std::string& path,
                                MachineFileSource source = MachineFileSource::RegularFile);

// The machine file of `config`, every key present.
nlohmann::ordered_json machine_file_json(const MachineConfig& config);

// Time of day in hundredths of a second since midnight as "HH:MM:SS.hh", and
// back (-1 when the text is not such a time).
std::string format_time_of_day(uint32_t hundredths);
int64_t parse_time_of_day(const std::string& text);

// The rows of text memory a cell override may name: 32 KiB of 160-byte rows.
inline constexpr int MachineFileCellRows = 204;

}  // namespace emu
