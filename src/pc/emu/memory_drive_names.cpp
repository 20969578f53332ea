// The 8.3 names files from outside get (memory_drive.h:
// MemoryDrive::name_for), by the emulated DOS's own rules for a name.
#include <algorithm>
#include <string>

#include "pc/emu/memory_drive.h"
#include "pc/emu/cp437.h"
#include "pc/emu/dos_names.h"

namespace emu::dos {

namespace {

constexpr size_t kBaseLength = 8, kExtensionLength = 3;

struct ShortName {
  std::string base, extension;  // code page 437, in capitals
  bool changed = false;         // the outside name said more than this
};

// A character as DOS keeps it in a name: its code page 437 byte in
// capitals (DOS's names know no case), "_" for one that DOS refuses or the
// code page lacks, nothing for a blank.
void take(char32_t c, std::string& out, bool& changed) {
  if (c == ' ') {
    changed = true;
    return;
  }
  const int byte = emu::unicode_to_cp437(c);
  std::string one(1, byte > 0 ? char(byte) : '_'), checked;
  if (byte <= 0 || !emu::dos::dos_name_part(one, checked)) {
    one = "_";
    changed = true;
  }
  out += emu::dos::upper_case(one);
}

ShortName short_name(const std::string& outside) {
  ShortName name;
  const size_t dot = outside.rfind('.');
  const std::string base = outside.substr(0, dot), extension = dot == std::string::npos ? "" : outside.substr(dot + 1);
  for (int field = 0; field < 2; ++field) {
    const std::string& text = field == 0 ? base : extension;
    std::string& out = field == 0 ? name.base : name.extension;
    for (size_t at = 0; at < text.size();) {
      const int32_t c = emu::next_utf8(text, at);
      if (c == '.') name.changed = true;  // one dot only: the last
      else take(c < 0 ? U'\uFFFD' : char32_t(c), out, name.changed);
    }
  }
  if (name.base.empty()) {  // ".profile": the extension is all the name
    name.base.swap(name.extension);
    name.changed = true;
  }
  if (name.base.empty()) name.base = "FILE";
  if (name.base.size() > kBaseLength || name.extension.size() > kExtensionLength) name.changed = true;
  name.base.resize(std::min(name.base.size(), kBaseLength));
  name.extension.resize(std::min(name.extension.size(), kExtensionLength));
  return name;
}

// The name with "~n" at the end of its base (n = 0: none), as the drive
// keeps it (UTF-8).
std::string numbered(const ShortName& name, unsigned n) {
  std::string base = name.base;
  if (n > 0) {
    const std::string tail = "~" + std::to_string(n);
    base = base.substr(0, kBaseLength - tail.size()) + tail;
  }
  std::string host;
  emu::dos::host_name(name.extension.empty() ? base : base + "." + name.extension, host);
  return host;
}

}  // namespace

std::string MemoryDrive::name_for(const std::string& outside) const {
  const ShortName name = short_name(outside);
  for (unsigned n = name.changed ? 1 : 0; n < 1000000; ++n) {
    const std::string candidate = numbered(name, n);
    bool taken = emu::dos::device_name(candidate) != nullptr;
    for (const auto& [existing, file] : files())
      if (!taken && emu::dos::same_name(existing, candidate)) taken = true;
    if (!taken) return candidate;
  }
  return "";
}

}  // namespace emu::dos
