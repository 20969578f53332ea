// The headless host's input script: one event a line (or `;`-separated
// inline with --keys), parsed into the events the host offers the program.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pigmento::headless {

struct Event {
  enum class Kind {
    Key,        // `key`, one character of `text`: scan x 256 + character into the buffer
    CtrlBreak,  // `key Ctrl-Break`
    Pointer,    // `click`, `hold`, `move`
    Wait,       // `wait`
  };
  Kind kind = Kind::Key;
  uint16_t key = 0;      // Key: scan code x 256 + character
  uint16_t x = 0, y = 0;  // Pointer: driver units
  uint16_t buttons = 0;  // Pointer: bit 0 left, bit 1 right; 0 for `move`
  uint32_t polls = 0;    // Pointer: pointer reads the buttons stay held
  uint64_t ms = 0;       // Wait
  int line = 0;          // where the event stands in the script
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// A script file's text; `file` names it in errors.
std::vector<Event> parse_script(const std::string& text, const std::string& file);

// The inline form of --keys: events separated by `;`, each trimmed of
// surrounding blanks. Errors count the events as lines.
std::vector<Event> parse_inline_script(const std::string& text);

// One keystroke by its script NAME (a printable character, UTF-8, or a key
// name); nullopt when there is no such key. Ctrl-Break is not a keystroke.
std::optional<uint16_t> key_by_name(const std::string& name);

}  // namespace pigmento::headless
