#include "pc/emu/video_modes.h"

namespace emu {

namespace {

// VGA 400-line text with the 8 x 16 font; mode 7 on the VGA also has 400
// lines. The graphics modes are known so that a mode set to them keeps the
// BIOS data area right; the machine shows only text.
constexpr VideoMode Modes[] = {
    //  no  text   mono   col rows h   memory   page    pg ac    cga   lines
    {0x00, true, false, 40, 25, 16, 0xB8000, 0x0800, 8, 0x0C, 0x2C, 2},
    {0x01, true, false, 40, 25, 16, 0xB8000, 0x0800, 8, 0x0C, 0x28, 2},
    {0x02, true, false, 80, 25, 16, 0xB8000, 0x1000, 8, 0x0C, 0x2D, 2},
    {0x03, true, false, 80, 25, 16, 0xB8000, 0x1000, 8, 0x0C, 0x29, 2},
    {0x04, false, false, 40, 25, 8, 0xB8000, 0x4000, 1, 0x01, 0x2A, 0},
    {0x05, false, false, 40, 25, 8, 0xB8000, 0x4000, 1, 0x01, 0x2E, 0},
    {0x06, false, false, 80, 25, 8, 0xB8000, 0x4000, 1, 0x01, 0x1E, 0},
    {0x07, true, true, 80, 25, 16, 0xB0000, 0x1000, 8, 0x0E, 0x29, 2},
    {0x0D, false, false, 40, 25, 8, 0xA0000, 0x2000, 8, 0x01, 0x29, 0},
    {0x0E, false, false, 80, 25, 8, 0xA0000, 0x4000, 4, 0x01, 0x29, 0},
    {0x0F, false, true, 80, 25, 14, 0xA0000, 0x8000, 2, 0x0B, 0x29, 1},
    {0x10, false, false, 80, 25, 14, 0xA0000, 0x8000, 2, 0x01, 0x29, 1},
    {0x11, false, false, 80, 30, 16, 0xA0000, 0xA000, 1, 0x01, 0x29, 3},
    {0x12, false, false, 80, 30, 16, 0xA0000, 0xA000, 1, 0x01, 0x29, 3},
    {0x13, false, false, 40, 25, 8, 0xA0000, 0x0000, 1, 0x41, 0x29, 2},
};

// Mono: bit 3 is video, bit 4 intensity.
constexpr uint8_t MonoPalette[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                     0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

}  // namespace

const VideoMode* find_video_mode(uint8_t number) {
  for (const VideoMode& mode : Modes)
    if (mode.number == number) return &mode;
  return nullptr;
}

const uint8_t* default_palette(const VideoMode& mode) { return mode.mono ? MonoPalette : DefaultColourPalette.data(); }

void default_dac_colour(const VideoMode& mode, int c, uint8_t& red, uint8_t& green, uint8_t& blue) {
  if (c >= 64) {
    red = green = blue = 0;
    return;
  }
  if (mode.mono) {
    const uint8_t grey = uint8_t(((c & 0x08) ? 42 : 0) + ((c & 0x10) ? 21 : 0));
    red = green = blue = grey;
    return;
  }
  // rgbRGB: the upper-case bits (0-2) count two thirds, the lower-case (3-5) one third.
  auto level = [c](int strong, int weak) {
    return uint8_t((((c >> strong) & 1) * 2 + ((c >> weak) & 1)) * 21);
  };
  red = level(2, 5);
  green = level(1, 4);
  blue = level(0, 3);
}

}  // namespace emu
