/*
 * Turns UTF-8 text into the code page 437 bytes of a DOS command tail, one byte per character, or
 * returns an empty string with the reason in `error`.
 */
#include "host/web/command_tail.h"

#include "pc/emu/cp437.h"
#include "pc/emu/message_text.h"

namespace pigmento::web {

namespace {
constexpr size_t kMaxCommandTail = 126;  // the PSP holds 127 bytes with the 0Dh
}

std::string command_tail(const std::string& text, std::string* error) {
  error->clear();
  std::string tail;
  for (size_t pos = 0; pos < text.size();) {
    const int32_t cp = emu::next_utf8(text, pos);
    const int byte = cp < 0 ? -1 : emu::unicode_to_cp437(char32_t(cp));
    if (byte < 0) {
      *error = "\"" + emu::message_text(text) + "\" has a character outside code page 437";
      return {};
    }
    if (byte == 0x0D) {
      *error = "a carriage return ends a DOS command tail";
      return {};
    }
    tail.push_back(char(byte));
  }
  // The limit counts converted bytes, not those of `text`: 126 characters of two UTF-8 bytes each,
  // 252 in all, still fit.
  if (tail.size() > kMaxCommandTail) {
    *error = "the command tail is " + std::to_string(tail.size()) + " characters long; DOS takes at most " +
             std::to_string(kMaxCommandTail);
    return {};
  }
  return tail;
}

}  // namespace pigmento::web
