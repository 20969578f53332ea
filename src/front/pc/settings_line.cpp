/*
 * Builds the settings text from a console attribute and a machine's blink, border and palette;
 * settings_line only puts the program's name before settings_parameters.
 */
#include "front/pc/settings_line.h"

namespace pigmento::front {

namespace {

// `value` with at least `digits` digits, leading zeros.
std::string zero_padded(unsigned value, size_t digits) {
  std::string text = std::to_string(value);
  // The size test keeps the unsigned subtraction from wrapping when the number is already long
  // enough.
  return std::string(text.size() < digits ? digits - text.size() : 0, '0') + text;
}

}  // namespace

std::string settings_parameters(const emu::MachineConfig& machine, uint8_t console_attribute) {
  std::string line;
  // Attribute 1Eh gives "BO": background 1 is B, foreground 14 is O. The mask 7 drops bit 7, so
  // the first letter stays within A-H.
  line += char('A' + ((console_attribute >> 4) & 7));
  line += char('A' + (console_attribute & 15));
  line += machine.blink ? " !1" : " !0";
  line += " R" + zero_padded(machine.border, 2);
  line += " P";
  for (size_t r = 0; r < machine.palette.size(); ++r) line += (r ? "," : "") + zero_padded(machine.palette[r], 3);
  return line;
}

std::string settings_line(const emu::MachineConfig& machine, uint8_t console_attribute) {
  return "Pigmento " + settings_parameters(machine, console_attribute);
}

}  // namespace pigmento::front
