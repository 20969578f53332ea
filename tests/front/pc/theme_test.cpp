// The theme from the adapter: which terminal colour each register gives,
// which pair the attribute names, and the settings line that gives it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/pc/theme.h"

namespace pigmento::front {
namespace {

struct Dac {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(768);
  Dac() {
    for (int i = 0; i < 64; ++i) rgb[size_t(i) * 3] = uint8_t(i);  // entry i: red i, 6 bits
  }
};
constexpr uint8_t kBios[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

TEST(Theme, EachRegisterIsItsAnsiColour) {
  const Dac dac;
  const Theme t = vga_theme(kBios, dac.rgb.data(), 0, 0x07, true);
  // VGA colour c -> ANSI colour: blue and red swap places, intensity kept.
  const int vga_of_ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int a = 0; a < 16; ++a)
    EXPECT_EQ(t.colour[a], dac_colour(dac.rgb.data(), kBios[vga_of_ansi[a]])) << "ANSI colour " << a;
  EXPECT_EQ(dac_to_8bit(0x15), 0x55) << "6 bits widened: v << 2 | v >> 4";
  EXPECT_EQ(dac_to_8bit(0x3F), 0xFF);
}

TEST(Theme, ThePairAndTheSettingsLine) {
  const Dac dac;
  struct Case {
    uint8_t attribute;
    bool blink;
    int foreground, background;  // ANSI
    const char* line_start;
  } cases[] = {
      {0x07, true, 7, 0, "Pigmento AH !1 R07 "},
      {0x1E, true, 11, 4, "Pigmento BO !1 R07 "},
      // Blink on: bit 7 blinks, the background stays one of the first eight.
      {0x9E, true, 11, 4, "Pigmento BO !1 R07 "},
      // Blink off: bit 7 is a bright background (light blue, ANSI 12).
      {0x9E, false, 11, 12, "Pigmento BO !0 R07 "},
  };
  for (const Case& c : cases) {
    const Theme t = vga_theme(kBios, dac.rgb.data(), 7, c.attribute, c.blink);
    EXPECT_EQ(t.foreground, t.colour[c.foreground]) << int(c.attribute);
    EXPECT_EQ(t.background, t.colour[c.background]) << int(c.attribute) << " blink " << c.blink;
    const std::string line = find_theme_format("pigmento")->write(t);
    EXPECT_EQ(line.rfind(c.line_start, 0), 0u) << line;
    EXPECT_NE(line.find("P000,001,002,003,004,005,020,007,056,"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace pigmento::front
