// What the program wrote to DOS standard output in a run, and how much of it
// had been written when a mode set last loaded the default palette: what a
// run leaves in the terminal is worked out from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pigmento::terminal {

class ProgramOutput {
 public:
  void written(const uint8_t* data, size_t count) { bytes_.append(reinterpret_cast<const char*>(data), count); }
  void default_palette_loaded() { default_palette_loaded_at_ = bytes_.size(); }

  const std::string& bytes() const { return bytes_; }
  // None: no mode set loaded the default palette.
  std::optional<size_t> default_palette_loaded_at() const { return default_palette_loaded_at_; }

 private:
  std::string bytes_;
  std::optional<size_t> default_palette_loaded_at_;
};

}  // namespace pigmento::terminal
