// Fuzz target: the machine file as the terminal host reads it at start. Any
// text is either refused with a MachineFileError in a short message without
// control characters, or read into a machine that, written out and read
// back, is the same machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "pc/emu/machine_file.h"

namespace {

// Well-formed UTF-8 without C0 or C1 controls and DEL.
bool plain_text(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) return false;
      ++i;
      continue;
    }
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > s.size()) return false;
    uint32_t cp = b & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  emu::MachineConfig config;
  try {
    config = emu::parse_machine_file(text, "machine.json");
  } catch (const emu::MachineFileError& e) {
    if (e.line() < 0) std::abort();
    // A message is one short line that a terminal shows as it is.
    if (e.message().size() > 300 || !plain_text(e.message())) std::abort();
    return 0;
  }
  const std::string written = emu::machine_file_json(config).dump(2);
  emu::MachineConfig again;
  try {
    again = emu::parse_machine_file(written, "written.json");
  } catch (const emu::MachineFileError&) {
    std::abort();  // what the writer writes, the reader must take
  }
  if (emu::machine_file_json(again).dump(2) != written) std::abort();
  return 0;
}
