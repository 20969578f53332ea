// Colours as the monitor shows them: 8 bits a primary, from the DAC's 6.
#pragma once

#include <cstdint>

namespace pigmento::front {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 6-bit DAC value to 8 bits: v << 2 | v >> 4.
inline constexpr uint8_t dac_to_8bit(uint8_t v) { return uint8_t(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); }

// DAC entry `index` (of 256 x RGB, 6 bits each) in 8-bit RGB.
inline Rgb dac_colour(const uint8_t* dac, uint8_t index) {
  const uint8_t* e = dac + 3 * index;
  return {dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
}

}  // namespace pigmento::front
