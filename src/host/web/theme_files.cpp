// The page's "Save theme" menu: the colours of the machine the page keeps,
// as the front end's theme files (front/pc/theme.h), the same writers the
// terminal's --export uses. The page shows the VGA's own colours, so these
// are the VGA's RGB (the DAC's 6 bits widened to 8).
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "front/pc/theme.h"
#include "pc/emu/machine.h"
#include "pc/emu/machine_file.h"

using pigmento::front::ThemeFormat;

extern "C" {

// The formats as JSON: [{"name", "download", "file"}], in the menu's order.
EMSCRIPTEN_KEEPALIVE const char* pigmento_theme_formats() {
  static std::string text;
  nlohmann::json list = nlohmann::json::array();
  for (const ThemeFormat& f : pigmento::front::theme_formats())
    list.push_back({{"name", f.name}, {"download", f.download}, {"file", f.file}});
  text = list.dump();
  return text.c_str();
}

// The file of format `name` for the machine file text `machine` (empty: a
// freshly booted PC); empty when there is no such format or the machine
// file is not one.
EMSCRIPTEN_KEEPALIVE const char* pigmento_theme(const char* machine, const char* name) {
  static std::string text;
  text.clear();
  const ThemeFormat* format = pigmento::front::find_theme_format(name);
  if (format == nullptr) return text.c_str();
  emu::MachineConfig config;
  try {
    if (*machine != '\0') config = emu::parse_machine_file(machine, "the kept machine");
  } catch (const std::exception&) {
    return text.c_str();
  }
  const emu::Machine m(config);
  const auto a = m.adapter();
  text = format->write(pigmento::front::vga_theme(a.palette, m.dac(), a.border, config.attribute, a.blink));
  return text.c_str();
}

}  // extern "C"
