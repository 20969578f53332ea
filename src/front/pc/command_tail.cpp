/*
 * Builds one byte string from the parameters and returns either that string or an error, with the
 * bytes emptied on every refusal. A character that cannot be converted stops the work at once,
 * while the carriage return and length checks wait for the joined tail because both depend on its
 * final size.
 */
#include "front/pc/command_tail.h"

#include "pc/emu/cp437.h"
#include "pc/emu/message_text.h"

namespace pigmento::front {

CommandTail command_tail(const std::vector<std::string>& parameters) {
  CommandTail result;
  std::string& tail = result.bytes;
  // The position counts bytes of the joined tail; the parameter's index is kept beside it so that
  // the error can quote the right word.
  size_t first_cr = std::string::npos, cr_parameter = 0;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    const std::string& p = parameters[i];
    for (size_t at = 0; at < p.size();) {
      const int32_t cp = emu::next_utf8(p, at);
      const int b = cp < 0 ? -1 : emu::unicode_to_cp437(char32_t(cp));
      if (b < 0) {
        result.bytes.clear();
        result.error = "parameter \"" + emu::message_text(p) + "\" has a character outside code page 437";
        return result;
      }
      if (b == '\r' && first_cr == std::string::npos) first_cr = tail.size(), cr_parameter = i;
      tail.push_back(char(b));
    }
  }
  // DOS ends the tail at its first CR: whatever came after would be lost
  // without a word.
  if (first_cr != std::string::npos && first_cr + 1 < tail.size()) {
    result.bytes.clear();
    result.error = "parameter \"" + emu::message_text(parameters[cr_parameter]) +
                   "\" has a carriage return before the end of the command tail, where DOS ends it";
    return result;
  }
  if (tail.size() > kMaxCommandTail) {
    // The message reads the size through tail, which refers to result.bytes, so it must be built
    // before the bytes are cleared.
    result.error = "the command tail is " + std::to_string(tail.size()) + " characters long; DOS takes at most " +
                   std::to_string(kMaxCommandTail);
    result.bytes.clear();
  }
  return result;
}

bool tail_has_parameters(const std::string& tail) {
  // Unsigned, so that bytes from 80h up compare as large values and count as parameters.
  for (unsigned char c : tail)
    if (c > 32) return true;
  return false;
}

}  // namespace pigmento::front
