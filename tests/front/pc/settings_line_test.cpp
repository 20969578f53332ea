// The settings line made from a machine: the save dialogue's form, field
// by field.
#include "front/pc/settings_line.h"

#include <gtest/gtest.h>

namespace pigmento::front {
namespace {

TEST(SettingsLine, IsTheSaveDialoguesFormOfTheMachinesColours) {
  emu::MachineConfig bios;
  bios.border = 5;
  emu::MachineConfig wide = bios;
  wide.border = 100;  // a command line's R sets any byte
  wide.blink = false;
  wide.palette[1] = 200;
  wide.palette[15] = 7;
  struct Case {
    const char* why;
    const emu::MachineConfig& machine;
    uint8_t attribute;
    const char* line;
  } const kCases[] = {
      {"the BIOS's palette, light grey on black", bios, 0x07,
       "Pigmento AH !1 R05 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063"},
      {"a three-digit border, bright backgrounds, a blinking pair", wide, 0x9E,
       "Pigmento BO !0 R100 P000,200,002,003,004,005,020,007,056,057,058,059,060,061,062,007"},
  };
  for (const Case& c : kCases) EXPECT_EQ(settings_line(c.machine, c.attribute), c.line) << c.why;
}

}  // namespace
}  // namespace pigmento::front
