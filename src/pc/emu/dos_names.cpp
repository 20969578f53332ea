#include "pc/emu/dos_names.h"

#include <climits>
#include <cstring>

#include "pc/emu/cp437.h"

namespace emu::dos {

namespace {

constexpr const char* DeviceNames[] = {"CON",  "NUL",  "PRN",  "AUX",  "COM1", "COM2",  "COM3",
                                       "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// Characters DOS refuses in a name: blanks and control codes, and these.
bool valid_name_char(unsigned char c) {
  return c > 0x20 && std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The simple upper case of the small letters that code page 437 holds.
char32_t fold(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1, not the division sign
  if (c == 0xFF) return 0x178;                             // y with diaeresis
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek, not the final sigma
  return c;
}

bool folded(const std::string& utf8, std::u32string& out) {
  out.clear();
  for (size_t pos = 0; pos < utf8.size();) {
    const int32_t cp = next_utf8(utf8, pos);
    if (cp < 0) return false;
    out.push_back(fold(char32_t(cp)));
  }
  return true;
}

}  // namespace

bool dos_name_part(const std::string& part, std::string& out) {
  const size_t dot = part.find('.');
  const std::string base = part.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty()) return false;
  for (unsigned char c : base)
    if (!valid_name_char(c)) return false;
  for (unsigned char c : ext)
    if (!valid_name_char(c)) return false;  // a second dot too
  out = ext.empty() ? base : base + "." + ext;
  return true;
}

std::string upper_case(const std::string& part) {
  std::string out = part;
  for (char& c : out) c = upper(c);
  return out;
}

const char* device_name(const std::string& part) {
  const std::string base = upper_case(part.substr(0, part.find('.')));
  for (const char* device : DeviceNames)
    if (base == device) return device;
  return nullptr;
}

bool host_name(const std::string& part, std::string& out) {
  out.clear();
  for (unsigned char c : part) append_utf8(out, cp437_unicode(c));
  return out.size() <= NAME_MAX;
}

bool same_name(const std::string& entry, const std::string& wanted) {
  std::u32string a, b;
  return folded(entry, a) && folded(wanted, b) && a == b;
}

}  // namespace emu::dos
