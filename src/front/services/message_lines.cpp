/*
 * Cuts a message at its newlines, escapes each piece, and fills lines word by word. Escaping comes
 * before wrapping, so the width is measured on the text as shown. Widths count characters while
 * cuts are made in bytes, and the helpers convert between the two.
 */
#include "front/services/message_lines.h"

#include <algorithm>
#include <cstddef>

#include "pc/emu/message_text.h"

namespace pigmento::front {

namespace {

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t columns_of(std::string_view s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return !continues_character(c); }));
}

// The bytes of the first `columns` characters of `s`.
size_t bytes_of_columns(std::string_view s, size_t columns) {
  size_t at = 0;
  for (size_t seen = 0; at < s.size(); ++at) {
    // Stops at the first byte of the character after the last wanted one, so a cut never splits a
    // character: for "aéb" and 2 columns it returns 3 bytes.
    if (!continues_character(s[at]) && seen++ == columns) break;
  }
  return at;
}

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, int width) {
  std::vector<std::string> lines;
  // At least 1, or the cutting loop below would take zero bytes from a long word and never end.
  const size_t most = size_t(std::max(width, 1));
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    while (columns_of(word) > most) {  // a word longer than a line
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      const size_t cut = bytes_of_columns(word, most);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // Blanks in a row give empty words, so they shrink to a single space.
    if (word.empty()) continue;
    if (!line.empty() && columns_of(line) + 1 + columns_of(word) > most) lines.push_back(std::move(line)), line.clear();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> message_lines(std::string_view message, int width) {
  width = std::clamp(width, 1, kMessageColumns);
  std::vector<std::string> lines;
  // `<=` lets a final newline count: "a\n" gives "a" and an empty line, and an empty message gives
  // one empty line.
  for (size_t at = 0; at <= message.size();) {
    const size_t end = std::min(message.find('\n', at), message.size());
    const std::vector<std::string> wrapped = wrap_text(emu::control_bytes_escaped(message.substr(at, end - at)), width);
    if (wrapped.empty()) lines.emplace_back();  // an empty line stays one
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    at = end + 1;
  }
  return lines;
}

}  // namespace pigmento::front
