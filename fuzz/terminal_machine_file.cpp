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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  emu::MachineConfig config;
  try {
    config = emu::parse_machine_file(text, "machine.json");
  } catch (const emu::MachineFileError& e) {
    if (e.line() < 0) std::abort();
    // A message is one short line that a terminal shows as it is.
    if (e.message().size() > 300) std::abort();
    for (const char c : e.message())
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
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
