// The BIOS video modes: geometry, memory and the register values a mode set
// loads, and the BIOS's default palette and DAC colours.
#pragma once

#include <array>
#include <cstdint>

namespace emu {

struct VideoMode {
  uint8_t number;
  bool text;
  bool mono;           // monochrome display: CRTC at 3B4h, grey DAC
  uint8_t columns;
  uint8_t rows;
  uint8_t char_height; // scan lines a character row with the mode's own font
  uint32_t memory;     // linear address of the mode's video memory
  uint16_t page_size;  // BDA 4Ch
  uint8_t pages;
  uint8_t ac_mode;     // attribute controller mode control
  uint8_t cga_mode;    // BDA 65h image
  uint8_t scan_lines;  // state code: 0 200, 1 350, 2 400, 3 480
};

// The palette registers a colour text mode set loads: 0-5, brown as 14h, 7,
// and the bright colours 38h-3Fh.
inline constexpr std::array<uint8_t, 16> DefaultColourPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// nullptr for a mode number the BIOS does not know.
const VideoMode* find_video_mode(uint8_t number);

// The 16 palette registers a mode set loads.
const uint8_t* default_palette(const VideoMode& mode);
// DAC colour c (0-255) as a mode set loads it: the 64 colours of the EGA
// (rgbRGB, two bits a primary: 0, 21, 42, 63), or grey on a mono display.
void default_dac_colour(const VideoMode& mode, int c, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace emu
