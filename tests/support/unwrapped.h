// A host's messages as they were before being wrapped to fit 80 columns
// (front/services/message_lines.h): each message's lines joined by blanks, and only
// a line that ends a message (with the next starting "pigmento: ", or the
// last) keeping its newline.
#pragma once

#include <string>

namespace pigmento::test {

inline std::string unwrapped(const std::string& said) {
  std::string out;
  for (size_t at = 0; at < said.size();) {
    const size_t end = said.find('\n', at);
    if (end == std::string::npos) return out + said.substr(at);
    out += said.substr(at, end - at);
    const bool ends = end + 1 == said.size() || said.compare(end + 1, 10, "pigmento: ") == 0;
    out += ends ? '\n' : ' ';
    at = end + 1;
  }
  return out;
}

// Whether a host's messages `said` hold `text`, wherever the wrapping
// broke it (between words, or inside a word longer than a line): both
// compared without blanks and line breaks (a terminal's CR LF too).
inline bool says(const std::string& said, const std::string& text) {
  const auto packed = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ' && c != '\n' && c != '\r') out += c;
    return out;
  };
  return packed(said).find(packed(text)) != std::string::npos;
}

}  // namespace pigmento::test
