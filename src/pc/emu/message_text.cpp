#include "pc/emu/message_text.h"

#include <cstdint>

namespace emu {

namespace {

// The length of the well-formed UTF-8 sequence at `at` that is printable
// (no C1 control), or 0.
size_t printable_sequence(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  size_t length;
  uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07u;
  else return 0;
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(at + i) & 0x3Fu);
  }
  const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values past the end of Unicode fail here: E0 80 AF decodes to
  // 2Fh, below 800h.
  if (cp < shortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp >= 0x80 && cp < 0xA0) return 0;  // C1 controls: terminals act on some
  return length;
}

// The one escaping rule; `quoting`: a backslash doubled, so that a \xNN
// in the result is always an escape.
std::string escaped(std::string_view bytes, size_t max_bytes, bool quoting) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    if (out.size() >= max_bytes) {
      out += "...";
      break;
    }
    const size_t length = printable_sequence(bytes, at);
    const bool doubled = quoting && bytes[at] == '\\';
    if (length > 0 && !doubled) {
      out.append(bytes.substr(at, length));
      at += length;
    } else if (doubled) {
      out += "\\\\";
      ++at;
    } else {
      const auto b = static_cast<uint8_t>(bytes[at++]);
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

}  // namespace

std::string message_text(std::string_view bytes, size_t max_bytes) { return escaped(bytes, max_bytes, true); }

std::string control_bytes_escaped(std::string_view message) {
  return escaped(message, std::string_view::npos, false);
}

}  // namespace emu
