// Fuzz target: the headless host's input script, in the file form and the
// inline form. Any text is either refused with an error naming a line that
// exists, or read into events within the script language's ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/headless/script.h"

using pigmento::headless::Event;

namespace {

void check(const std::vector<Event>& events, int lines) {
  int last_line = 0;
  for (const Event& e : events) {
    if (e.line < 1 || e.line > lines || e.line < last_line) std::abort();
    last_line = e.line;
    switch (e.kind) {
      case Event::Kind::Pointer:
        if (e.x > 79 * 8 || e.y > 49 * 8 || e.x % 8 || e.y % 8 || e.buttons > 3) std::abort();
        if (e.buttons != 0 && e.polls < 1) std::abort();
        break;
      case Event::Kind::Key:
        if ((e.key & 0xFF) == 0 && (e.key >> 8) == 0) std::abort();  // 0000h is Ctrl-Break's
        break;
      default:
        break;
    }
  }
}

int count(const std::string& text, char separator) {
  int n = 1;
  for (char c : text) n += c == separator;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    check(pigmento::headless::parse_script(text, "fuzz"), count(text, '\n'));
  } catch (const pigmento::headless::ScriptError& e) {
    if (e.line() < 1 || e.line() > count(text, '\n')) std::abort();
  }
  try {
    check(pigmento::headless::parse_inline_script(text), count(text, ';'));
  } catch (const pigmento::headless::ScriptError& e) {
    if (e.line() < 1 || e.line() > count(text, ';')) std::abort();
  }
  // Key names alone: a name gives a keystroke with a character or a scan code.
  if (size <= 16) {
    const auto key = pigmento::headless::key_by_name(text);
    if (key && *key == 0) std::abort();
  }
  return 0;
}
