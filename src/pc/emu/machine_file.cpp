// Machine files in and out: nlohmann's parser does the JSON; this file checks
// the keys and finds the line a faulty key stands on.
#include "pc/emu/machine_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "pc/emu/message_text.h"

namespace emu {

// Turns JSON machine files into a MachineConfig and back, and reports faults with file and line,
// where a line of 0 leaves the line out. The text is first checked for size, NUL bytes and depth,
// then parsed by nlohmann, and then each top-level key goes to its handler, which stores a checked
// value or throws a SemanticError with the path to the fault. The parsed document is not asked for
// positions, so Locator walks the raw text again along that path to find the line. That walk
// relies on text the parser has accepted.
MachineFileError::MachineFileError(std::string file, int line, std::string message, Fault fault)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         message),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)),
      fault_(fault) {}

namespace {

// File order, so that the first faulty key in the file is the one reported.
using json = nlohmann::ordered_json;

// A place in the document: keys of objects and indices of arrays.
using PathStep = std::variant<std::string, size_t>;
using Path = std::vector<PathStep>;

int line_of_offset(const std::string& text, size_t offset) {
  // An offset past the end is pulled back, so the loop stays within the text and gives the last
  // line.
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// Finds where a value of an already well-formed document starts, following
// `path`; for a step into an object the place is the member's key. Only walks
// over the text: nlohmann has parsed and accepted it before.
class Locator {
 public:
  // Keeps a reference, not a copy: the text must outlive the Locator.
  explicit Locator(const std::string& text) : t_(text) {}

  // Returns the offset of the deepest step it could follow, or 0 if the first one fails. In
  // {"cells": [[1,1,7],[2,1,300]]} the path "cells", 1, 2 moves the result from 1 (the key) to 19
  // (the second cell) to 24 (the 300).
  size_t find(const Path& path) {
    pos_ = 0;
    size_t found = 0;
    skip_ws();
    // At the start of each step pos_ stands on the first character of the value to step into; both
    // branches must leave it so.
    for (const PathStep& step : path) {
      if (pos_ >= t_.size()) return found;
      if (const auto* key = std::get_if<std::string>(&step)) {
        if (t_[pos_] != '{') return found;
        ++pos_;
        bool hit = false;
        size_t last_hit = 0;
        for (;;) {
          skip_ws();
          if (pos_ >= t_.size() || t_[pos_] == '}') break;
          const size_t key_start = pos_;
          const std::string name = read_string();
          skip_ws();
          ++pos_;  // ':'
          skip_ws();
          // The walk goes on after a hit, so the last of several equal keys wins. That is the
          // value the parser keeps, and for a key given twice it points at the repetition.
          if (name == *key) {
            hit = true;
            last_hit = key_start;
          }
          // Passes over the value whether or not the key matched, to reach the next member.
          skip_value();
          skip_ws();
          if (pos_ < t_.size() && t_[pos_] == ',') ++pos_;
        }
        if (!hit) return found;
        found = last_hit;
        // Back to the chosen key, then over its name and colon, so that the next step starts at
        // its value.
        pos_ = last_hit;
        read_string();
        skip_ws();
        ++pos_;
        skip_ws();
      } else {
        const size_t index = std::get<size_t>(step);
        if (t_[pos_] != '[') return found;
        ++pos_;
        size_t i = 0;
        for (;;) {
          skip_ws();
          // An index past the end leaves the result at the array itself.
          if (pos_ >= t_.size() || t_[pos_] == ']') return found;
          if (i == index) break;
          skip_value();
          skip_ws();
          if (pos_ < t_.size() && t_[pos_] == ',') ++pos_;
          ++i;
        }
        found = pos_;
      }
    }
    return found;
  }

 private:
  void skip_ws() {
    while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' ||
                                t_[pos_] == '\r'))
      ++pos_;
  }
  std::string read_string() {
    std::string out;
    // Without an opening quote nothing is consumed and the name is empty.
    if (pos_ >= t_.size() || t_[pos_] != '"') return out;
    ++pos_;
    while (pos_ < t_.size() && t_[pos_] != '"') {
      // An escape is taken as a pair, so that an escaped quote does not end the string.
      if (t_[pos_] == '\\' && pos_ + 1 < t_.size()) {
        out.push_back(t_[pos_ + 1]);  // good enough to compare plain key names
        pos_ += 2;
      } else {
        out.push_back(t_[pos_++]);
      }
    }
    ++pos_;
    return out;
  }
  void skip_value() {
    if (pos_ >= t_.size()) return;
    const char c = t_[pos_];
    if (c == '"') {
      read_string();
    } else if (c == '{' || c == '[') {
      // One depth serves both kinds of bracket: the document is well formed, so they close in the
      // right order.
      int depth = 0;
      while (pos_ < t_.size()) {
        const char d = t_[pos_];
        // Strings are read whole, because a bracket inside one must not change the depth.
        if (d == '"') {
          read_string();
          continue;
        }
        if (d == '{' || d == '[') ++depth;
        if (d == '}' || d == ']') {
          if (--depth == 0) {
            ++pos_;
            return;
          }
        }
        ++pos_;
      }
    } else {
      // A number, true, false or null has no closing mark; it ends at a separator, a closing
      // bracket or white space.
      while (pos_ < t_.size() && t_[pos_] != ',' && t_[pos_] != '}' && t_[pos_] != ']' &&
             t_[pos_] != ' ' && t_[pos_] != '\n' && t_[pos_] != '\r' && t_[pos_] != '\t')
        ++pos_;
    }
  }

  const std::string& t_;
  size_t pos_ = 0;
};

// A fault in the meaning of a value, with the place it is at.
struct SemanticError {
  // Steps from the root of the document, in the form Locator::find follows.
  Path path;
  std::string message;
};

// Call it only from within the try block of parse_machine_file, which catches SemanticError and
// gives it a file and line. As it never returns, code after a failed check can rely on the value.
[[noreturn]] void fail(Path path, std::string message) {
  throw SemanticError{std::move(path), std::move(message)};
}

// The longest a value may be in a message, the three dots included.
constexpr size_t kShownValue = 40;

// The compact JSON of `value` as far as a message shows it: built only up
// to `limit` characters, so a huge value costs no more than a short one.
// The parse has bounded the depth.
void preview(const json& value, std::string& out, size_t limit);

// A string as JSON in plain ASCII: what is not ASCII as \uXXXX, so that no
// control character (C0 or C1) reaches a terminal and a cut cannot split a
// character.
std::string ascii_json(const std::string& s) { return json(s).dump(-1, ' ', true); }

// Appends the string's JSON, or only a beginning of it that is sure to pass the limit. With limit
// 40 and nothing in `out` yet, 48 bytes are taken; stepping back to a character's start loses at
// most 3, and each byte left gives at least one output character, so show() still sees more than
// 40 and marks the cut.
void preview_string(const std::string& s, std::string& out, size_t limit) {
  // Enough of the string that its JSON passes the limit, cut where a UTF-8
  // character begins (the dump takes only whole ones).
  size_t take = limit > out.size() ? limit - out.size() + 8 : 8;
  if (take >= s.size()) {
    out += ascii_json(s);
    return;
  }
  while (take > 0 && (static_cast<unsigned char>(s[take]) & 0xC0) == 0x80) --take;
  std::string cut = ascii_json(s.substr(0, take));
  cut.pop_back();  // the closing quote: the string goes on
  out += cut;
}

void preview(const json& value, std::string& out, size_t limit) {
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const json& element : value) {
      // Tested before each element, so `out` can pass the limit by the last piece. The missing
      // closing bracket does no harm, because show() cuts such a text anyway.
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      preview(element, out, limit);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      preview_string(key, out, limit);
      out += ':';
      preview(member, out, limit);
    }
    out += '}';
  } else if (value.is_string()) {
    preview_string(value.get_ref<const std::string&>(), out, limit);
  } else {
    // Numbers, true, false and null are short enough to be written whole.
    out += value.dump();
  }
}

std::string show(const json& value) {
  std::string s;
  preview(value, s, kShownValue);
  // 37 characters and three dots make 40 again. The text is plain ASCII by now, so the cut falls
  // between characters.
  if (s.size() > kShownValue) s = s.substr(0, kShownValue - 3) + "...";
  return s;
}

// Before the JSON parser sees the text: its size, NUL bytes (the parser
// would take one for the end of the text and accept what stands before it)
// and how deep arrays and objects nest (values are copied, compared and
// freed by recursion).
void check_bounds(const std::string& text, const std::string& file) {
  if (text.size() > MachineFileMaxBytes)
    throw MachineFileError(file, 0, "is larger than " + std::to_string(MachineFileMaxBytes >> 20) +
                                        " MiB, which no machine file is");
  // The scan knows just enough JSON to tell strings from structure; anything else that is
  // malformed is left to the parser.
  int line = 1, depth = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (c == '\n') ++line;
    if (c == '\0') throw MachineFileError(file, line, "not valid JSON: a NUL byte");
    if (in_string) {
      // Only the one character after a backslash loses its meaning: in "\\" the second backslash
      // is the escaped one and the quote after it closes the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Throws at the first bracket that goes too deep, before the parser has built anything.
      if (++depth > MachineFileMaxDepth)
        throw MachineFileError(file, line, "arrays and objects nest deeper than " +
                                               std::to_string(MachineFileMaxDepth) +
                                               " levels, which no machine file does");
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket with nothing open leaves the depth at 0; the parser rejects it later.
      --depth;
    }
  }
}

// nlohmann's message, which quotes what it read: bounded and escaped.
std::string parser_message(const std::string& message) { return message_text(message, 120); }

// Both ends of the range are allowed. The path says where the fault is, and `what` starts the
// message.
int64_t integer_in(const json& value, const Path& path, const std::string& what, int64_t low,
                   int64_t high) {
  // A number written with a fraction or exponent is a float to the parser, so 3.0 is refused even
  // where 3 is allowed.
  if (!value.is_number_integer())
    fail(path, what + " must be an integer from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not " + show(value));
  int64_t v;
  if (value.is_number_unsigned()) {
    // A plain cast would turn 18446744073709551615 into -1, which a range with a negative low end
    // could accept. Pinned to the largest int64_t it fails as too big, and the message still shows
    // the number as given.
    const uint64_t u = value.get<uint64_t>();
    v = u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                           : int64_t(u);
  } else {
    v = value.get<int64_t>();
  }
  if (v < low || v > high)
    fail(path, what + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not " + show(value));
  return v;
}

bool boolean(const json& value, const Path& path, const std::string& what) {
  if (!value.is_boolean()) fail(path, what + " must be true or false, not " + show(value));
  return value.get<bool>();
}

// The reference points into the parsed document and is good only as long as that lives.
const std::string& string_value(const json& value, const Path& path, const std::string& what) {
  if (!value.is_string()) fail(path, what + " must be a string, not " + show(value));
  return value.get_ref<const std::string&>();
}

const json& array_of(const json& value, const Path& path, const std::string& what, size_t low,
                     size_t high) {
  // The size is checked here so that callers can index up to `low` elements without a test of
  // their own.
  if (!value.is_array() || value.size() < low || value.size() > high) {
    const std::string count = low == high ? std::to_string(low)
                                          : std::to_string(low) + " to " + std::to_string(high);
    fail(path, what + " must be an array of " + count + " elements, not " + show(value));
  }
  return value;
}

// Takes the path by value, so the caller's own path stays as it is and can serve for the next
// element.
Path with(Path path, PathStep step) {
  path.push_back(std::move(step));
  return path;
}

void check_directory(const std::string& dir, const Path& path) {
  if (dir.size() > 63) fail(path, "\"directory\" is longer than DOS's 63 characters");
  // Empty is allowed and stands for the root of the drive.
  if (dir.empty()) return;
  if (dir.front() == '\\' || dir.back() == '\\')
    fail(path, "\"directory\" takes the DOS form without leading or trailing backslash: \"TOOLS\\\\SET\"");
  char previous = 0;
  for (char c : dir) {
    const auto u = static_cast<unsigned char>(c);
    // Below 21h are the control characters and the space, above 7Eh everything that is not
    // printable ASCII.
    if (u < 0x21 || u > 0x7E || c == ':' || c == '/' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      fail(path, "\"directory\" holds a character DOS does not allow in a path: " + show(json(dir)));
    // The ends were checked above, so only two backslashes in a row can still make an empty
    // element.
    if (c == '\\' && previous == '\\') fail(path, "\"directory\" has an empty path element");
    previous = c;
  }
}

using Handler = std::function<void(const json&, MachineConfig&, const Path&)>;

// Built once, at the first call. The map is sorted by name, which puts the list of known keys in
// an error message in alphabetical order. A handler sees only its own value and must not depend on
// another key having been read, as the file may give them in any order.
const std::map<std::string, Handler>& handlers() {
  static const std::map<std::string, Handler> table = {
      {"adapter",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"adapter\"");
         if (s == "vga") c.adapter = MachineConfig::Adapter::Vga;
         else if (s == "ega") c.adapter = MachineConfig::Adapter::Ega;
         else fail(p, "\"adapter\" must be \"vga\" or \"ega\", not " + show(v));
       }},
      {"mode", [](const json& v, MachineConfig& c, const Path& p) {
         c.mode = uint8_t(integer_in(v, p, "\"mode\"", 0, 255));
       }},
      {"rows",
       [](const json& v, MachineConfig& c, const Path& p) {
         // The wide range mainly checks the type: 30 passes it and then gets the message that
         // names the two heights allowed.
         const int64_t rows = integer_in(v, p, "\"rows\"", 0, 1000);
         if (rows != 25 && rows != 50) fail(p, "\"rows\" must be 25 or 50, not " + show(v));
         c.rows = int(rows);
       }},
      {"palette",
       [](const json& v, MachineConfig& c, const Path& p) {
         // Must come before the loop, which reads v[0] to v[15]. Each register's path carries its
         // index, so a fault is reported on the line of that element.
         array_of(v, p, "\"palette\"", 16, 16);
         for (size_t i = 0; i < 16; ++i)
           c.palette[i] = uint8_t(integer_in(v[i], with(p, i),
                                             "palette register " + std::to_string(i), 0, 63));
       }},
      {"border", [](const json& v, MachineConfig& c, const Path& p) {
         c.border = uint8_t(integer_in(v, p, "\"border\"", 0, 255));
       }},
      {"blink", [](const json& v, MachineConfig& c, const Path& p) {
         c.blink = boolean(v, p, "\"blink\"");
       }},
      {"state_info", [](const json& v, MachineConfig& c, const Path& p) {
         c.state_info = boolean(v, p, "\"state_info\"");
       }},
      {"palette_loading", [](const json& v, MachineConfig& c, const Path& p) {
         c.palette_loading = boolean(v, p, "\"palette_loading\"");
       }},
      {"cursor",
       [](const json& v, MachineConfig& c, const Path& p) {
         array_of(v, p, "\"cursor\"", 2, 2);
         c.cursor_column = int(integer_in(v[0], with(p, size_t(0)), "the cursor column", 1, 80));
         // 50 is only the outer limit. Whether the row fits the screen is checked after all keys
         // are read, since "rows" may come later.
         c.cursor_row = int(integer_in(v[1], with(p, size_t(1)), "the cursor row", 1, 50));
       }},
      {"attribute", [](const json& v, MachineConfig& c, const Path& p) {
         c.attribute = uint8_t(integer_in(v, p, "\"attribute\"", 0, 255));
       }},
      {"cells",
       [](const json& v, MachineConfig& c, const Path& p) {
         if (!v.is_array()) fail(p, "\"cells\" must be an array, not " + show(v));
         c.cells.clear();
         for (size_t i = 0; i < v.size(); ++i) {
           const Path cp = with(p, i);
           // Messages number the cells from 1, while the path keeps the index from 0.
           const std::string name = "cell " + std::to_string(i + 1);
           array_of(v[i], cp, name + " ([column, row, attribute] or [column, row, attribute, character])", 3, 4);
           MachineConfig::Cell cell;
           // The row is held to MachineFileCellRows and not to "rows", which may not have been
           // read yet.
           cell.column = int(integer_in(v[i][0], with(cp, size_t(0)), name + ": the column", 1, 80));
           cell.row = int(integer_in(v[i][1], with(cp, size_t(1)), name + ": the row", 1,
                                     MachineFileCellRows));
           cell.attribute = uint8_t(integer_in(v[i][2], with(cp, size_t(2)), name + ": the attribute", 0, 255));
           // With three elements the character stays -1, which keeps the blank.
           if (v[i].size() == 4)
             cell.character = int(integer_in(v[i][3], with(cp, size_t(3)), name + ": the character", 0, 255));
           c.cells.push_back(cell);
         }
       }},
      {"ansi", [](const json& v, MachineConfig& c, const Path& p) {
         c.ansi = boolean(v, p, "\"ansi\"");
       }},
      {"stdout",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"stdout\"");
         if (s == "console") c.stdout_mode = MachineConfig::Stdout::Console;
         else if (s == "redirected") c.stdout_mode = MachineConfig::Stdout::Redirected;
         else fail(p, "\"stdout\" must be \"console\" or \"redirected\", not " + show(v));
       }},
      {"mouse", [](const json& v, MachineConfig& c, const Path& p) {
         c.mouse = boolean(v, p, "\"mouse\"");
       }},
      {"drive",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"drive\"");
         // Anything but exactly one character becomes 0, which lies in neither letter range and so
         // ends in the error.
         const char d = s.size() == 1 ? s[0] : 0;
         if (d >= 'A' && d <= 'Z') c.drive = d;
         else if (d >= 'a' && d <= 'z') c.drive = char(d - 32);
         else fail(p, "\"drive\" must be one letter from \"A\" to \"Z\", not " + show(v));
       }},
      {"directory",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"directory\"");
         check_directory(s, p);
         c.directory = s;
       }},
      {"disk",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"disk\"");
         if (s.empty()) fail(p, "\"disk\" must name a host directory");
         if (s.find('\0') != std::string::npos) fail(p, "\"disk\" holds a NUL character");
         c.disk = s;
       }},
      {"read_only", [](const json& v, MachineConfig& c, const Path& p) {
         c.read_only = boolean(v, p, "\"read_only\"");
       }},
      {"time",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"time\"");
         const int64_t t = parse_time_of_day(s);
         if (t < 0) fail(p, "\"time\" must be a time of day \"HH:MM:SS.hh\", not " + show(v));
         c.time_hundredths = uint32_t(t);
       }},
      {"empty_drives",
       [](const json& v, MachineConfig& c, const Path& p) {
         const std::string& s = string_value(v, p, "\"empty_drives\"");
         std::string letters;
         for (char d : s) {
           // `d` is a copy, so the message still shows the string as written. An empty string is
           // accepted and means no such drives.
           if (d >= 'a' && d <= 'z') d = char(d - 32);
           if (d < 'A' || d > 'Z') fail(p, "\"empty_drives\" must be drive letters such as \"A\", not " + show(v));
           letters += d;
         }
         // Stored only once every letter has passed.
         c.empty_drives = letters;
       }},
      {"break_pending", [](const json& v, MachineConfig& c, const Path& p) {
         c.break_pending = boolean(v, p, "\"break_pending\"");
       }},
      {"memory", [](const json& v, MachineConfig& c, const Path& p) {
         // 655360 bytes are 640 KiB, the conventional memory of a PC.
         c.memory = uint32_t(integer_in(v, p, "\"memory\"", 0, 655360));
       }},
  };
  return table;
}

}  // namespace

// Reports one fault per call, in a fixed order: bounds, syntax, a document that is no object, a
// key given twice, then the keys' values. Keys the file leaves out keep the defaults of
// MachineConfig.
MachineConfig parse_machine_file(const std::string& text, const std::string& file) {
  check_bounds(text, file);
  // Duplicate keys at the top: the parser would quietly keep the last.
  std::set<std::string> seen;
  // Only the first repeated key is remembered, since only one fault is reported.
  std::string duplicate;
  const json::parser_callback_t note_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 means a key of the outermost object; keys deeper down are not compared with these.
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      if (!seen.insert(key).second && duplicate.empty()) duplicate = key;
    }
    // True keeps the value; the callback only watches and filters nothing.
    return true;
  };
  json doc;
  try {
    doc = json::parse(text, note_keys);
  } catch (const json::parse_error& e) {
    std::string message = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: why"
    const size_t colon = message.find(": ", message.find("parse error"));
    // Drops the tag and the position, as the line goes into the error's own prefix.
    if (colon != std::string::npos) message = message.substr(colon + 2);
    message = "not valid JSON: " + parser_message(message);
    // The parser counts bytes from 1 and the text is indexed from 0; a 0 stays 0.
    const size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    throw MachineFileError(file, line_of_offset(text, byte), message);
  } catch (const json::exception& e) {
    // A number too large for a double: "... number overflow parsing '1e999'".
    // No position comes with it; the number's own text shows where it is.
    std::string message = e.what();
    // Drops the exception's tag in square brackets.
    const size_t bracket = message.find("] ");
    if (bracket != std::string::npos) message = message.substr(bracket + 2);
    int line = 1;
    const size_t open = message.find('\''), close = message.rfind('\'');
    // Needs at least one character between the quotes: an empty search text would be found at
    // offset 0 and prove nothing.
    if (open != std::string::npos && close > open + 1) {
      // Takes the first place where the number's text occurs; if there is none, the line stays 1.
      const size_t at = text.find(message.substr(open + 1, close - open - 1));
      if (at != std::string::npos) line = line_of_offset(text, at);
    }
    throw MachineFileError(file, line, "not valid JSON: " + parser_message(message));
  }
  Locator locator(text);
  if (!doc.is_object()) throw MachineFileError(file, 1, "a machine file is a JSON object { ... }");
  if (!duplicate.empty())
    throw MachineFileError(file, line_of_offset(text, locator.find({duplicate})),
                           "key " + show(json(duplicate)) + " is given twice");

  MachineConfig config;
  try {
    const auto& table = handlers();
    // Runs in file order because the document is an ordered_json, so of several faulty keys the
    // first one is reported.
    for (const auto& [key, value] : doc.items()) {
      const auto handler = table.find(key);
      if (handler == table.end()) {
        std::string known;
        for (const auto& [name, unused] : table) known += (known.empty() ? "" : ", ") + name;
        fail({key}, "unknown key " + show(json(key)) + " (known: " + known + ")");
      }
      handler->second(value, config, {key});
    }
    // Waits until all keys are read, as "cursor" may stand before "rows". A file with the cursor
    // in row 30 and no "rows" fails against the default 25. The default cursor row 2 fits both
    // heights, so a failure here means that the file has a "cursor" key to point at.
    if (config.cursor_row > config.rows)
      fail({std::string("cursor")}, "the cursor row " + std::to_string(config.cursor_row) +
                                        " is below the " + std::to_string(config.rows) + " rows");
  } catch (const SemanticError& e) {
    // The text is walked again only when there is a fault to place; a good file does not pay for
    // it.
    throw MachineFileError(file, line_of_offset(text, locator.find(e.path)), e.message);
  }
  return config;
}

int machine_file_key_line(const std::string& text, const std::string& key) {
  // Locator needs well-formed text, so anything else gets the answer 0.
  if (!json::accept(text)) return 0;
  Locator locator(text);
  const Path path = {key};
  const size_t offset = locator.find(path);
  // Offset 0 can only mean "not found": a key has at least the opening brace before it.
  return offset == 0 ? 0 : line_of_offset(text, offset);
}

std::string read_machine_file(const std::string& path, MachineFileSource source, size_t max_bytes) {
  using Fault = MachineFileError::Fault;
  // Takes the error number as an argument because errno may change before the message is built.
  const auto failed = [&](int error) {
    // Both errors mean that nothing stands at this path, which callers can tell from a file that
    // exists but cannot be read.
    if (error == ENOENT || error == ENOTDIR)
      return MachineFileError(path, 0, "cannot be read: " + std::string(std::strerror(error)), Fault::Missing);
    return MachineFileError(path, 0, "cannot be read: " + std::string(std::strerror(error)), Fault::Unreadable);
  };
  const auto not_regular = [&](mode_t mode) {
    const char* what = S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
    return MachineFileError(path, 0,
                            std::string("is ") + what +
                                (source == MachineFileSource::FileOrPipe ? ", not a file or a pipe"
                                                                         : ", not a regular file; a machine file must be one"),
                            Fault::NotRegularFile);
  };
  // The one rule for what may be read, applied both before and after opening.
  const auto taken = [&](mode_t mode) {
    return S_ISREG(mode) || (source == MachineFileSource::FileOrPipe && S_ISFIFO(mode));
  };
  // Looked at before it is opened: opening some devices does something.
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &st) != 0) throw failed(errno);
  if (!taken(st.st_mode)) throw not_regular(st.st_mode);
  // A FIFO that is taken waits for its writer; otherwise one put there
  // meanwhile must not.
  const int blocking = S_ISFIFO(st.st_mode) ? 0 : O_NONBLOCK;
  // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started meanwhile.
  const int fd = open(path.c_str(), O_RDONLY | blocking | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw failed(errno);
  // The path may name something else by now, so the check is repeated on the descriptor, which is
  // what gets read.
  if (fstat(fd, &st) != 0 || !taken(st.st_mode)) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    close(fd);
    if (!taken(st.st_mode)) throw not_regular(st.st_mode);
    throw failed(error);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; that is no failure, so it tries again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw failed(error);
    }
    // End of the file, or for a FIFO the moment its last writer has closed it.
    if (n == 0) break;
    // Appended by length, so NUL bytes survive and check_bounds can report them.
    text.append(buffer, size_t(n));
    // Stops an endless source. The text can end up to 65536 bytes above the limit, and it is
    // returned, not refused.
    if (text.size() > max_bytes) break;  // the caller says so (parse_machine_file for a machine file)
  }
  close(fd);
  return text;
}

// The path also serves as the file name in the parser's error messages.
MachineConfig load_machine_file(const std::string& path, MachineFileSource source) {
  return parse_machine_file(read_machine_file(path, source), path);
}

// Writes the keys the handlers read, in a fixed order, as the object keeps them as they are added.
nlohmann::ordered_json machine_file_json(const MachineConfig& c) {
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (const MachineConfig::Cell& cell : c.cells) {
    nlohmann::ordered_json entry = {cell.column, cell.row, cell.attribute};
    // Left out when -1, which the reader would refuse; an entry of three elements means the same.
    if (cell.character >= 0) entry.push_back(cell.character);
    cells.push_back(std::move(entry));
  }
  nlohmann::ordered_json palette = nlohmann::ordered_json::array();
  for (uint8_t p : c.palette) palette.push_back(p);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["adapter"] = c.adapter == MachineConfig::Adapter::Ega ? "ega" : "vga";
  out["mode"] = c.mode;
  out["rows"] = c.rows;
  out["palette"] = palette;
  out["border"] = c.border;
  out["blink"] = c.blink;
  out["state_info"] = c.state_info;
  out["palette_loading"] = c.palette_loading;
  out["cursor"] = {c.cursor_column, c.cursor_row};
  out["attribute"] = c.attribute;
  out["cells"] = std::move(cells);
  out["ansi"] = c.ansi;
  out["stdout"] = c.stdout_mode == MachineConfig::Stdout::Redirected ? "redirected" : "console";
  out["mouse"] = c.mouse;
  out["drive"] = std::string(1, c.drive);
  out["directory"] = c.directory;
  out["disk"] = c.disk;
  out["read_only"] = c.read_only;
  out["time"] = format_time_of_day(c.time_hundredths);
  out["memory"] = c.memory;
  // This key and the next appear only when they differ from the defaults, which the reader fills
  // in by itself.
  if (!c.empty_drives.empty()) out["empty_drives"] = c.empty_drives;
  if (c.break_pending) out["break_pending"] = true;
  return out;
}

std::string format_time_of_day(uint32_t hundredths) {
  // Wraps at midnight: 8640000 hundredths, a whole day, come out as 00:00:00.00. This also keeps
  // the hours to two digits and the text within the buffer.
  hundredths %= 24u * 3600u * 100u;
  char buf[16];
  // 4512345, for example, gives 12 hours, 752 % 60 = 32 minutes, 45123 % 60 = 3 seconds and 45
  // hundredths: 12:32:03.45.
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%02u", hundredths / 360000u,
                hundredths / 6000u % 60u, hundredths / 100u % 60u, hundredths % 100u);
  return buf;
}

// Returns hundredths of a second since midnight, or -1 if the text is no time of day. The two
// helpers move `pos` along, so they must be called in the order of the text.
int64_t parse_time_of_day(const std::string& text) {
  // H:MM:SS or HH:MM:SS, optionally followed by .hh
  size_t pos = 0;
  // Reads at most `high` digits and fails with fewer than `low`. The digits it takes stay consumed
  // even then, which is fine because each failure ends the parse.
  auto digits = [&](size_t low, size_t high, int& value) {
    size_t n = 0;
    value = 0;
    while (pos < text.size() && n < high && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos++] - '0');
      ++n;
    }
    return n >= low;
  };
  auto literal = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  int h, m, s, hs = 0;
  // The || chain stops at the first part that does not fit, so h, m and s are all set once it is
  // passed.
  if (!digits(1, 2, h) || !literal(':') || !digits(2, 2, m) || !literal(':') || !digits(2, 2, s))
    return -1;
  // Without a fraction hs stays 0. With a point exactly two digits must follow, so ".5" is
  // refused.
  if (pos < text.size() && (!literal('.') || !digits(2, 2, hs))) return -1;
  // Text left over is a fault too: in "12:00:00.123" the 3 remains and the result is -1.
  if (pos != text.size() || h > 23 || m > 59 || s > 59) return -1;
  // The way back from the example above: 12:32:03.45 is 752 minutes, 45123 seconds and so 4512345
  // hundredths.
  return ((int64_t(h) * 60 + m) * 60 + s) * 100 + hs;
}

}  // namespace emu
