// The colours a user made, as a theme for other terminals: the 16 colours
// in the terminals' own (ANSI) order, the default pair and the cursor, and
// the settings that give them again; one writer a format, pure (a theme in,
// a file's text out), for every host that offers the files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "front/pc/rgb.h"

namespace pigmento::front {

struct Theme {
  Rgb colour[16];  // by ANSI index: 1 red, 4 blue, 8-15 the bright ones
  Rgb foreground, background;  // the accepted attribute's two colours
  Rgb cursor;  // the VGA draws the cursor in the text's colour: the foreground
  // The adapter's settings behind the colours, for the settings line.
  uint8_t palette[16] = {};
  uint8_t border = 0;
  uint8_t attribute = 0x07;
  bool blink = true;
};

// The adapter numbers colours with bit 0 blue and bit 2 red, terminals the
// other way round; bit 3 (intensity) is kept. Its own inverse.
int ansi_of_vga(int vga_colour);

// The accepted attribute's foreground and background as VGA colours: with
// blink on, bit 7 blinks and the background is one of the first eight.
struct VgaPair {
  int foreground = 7, background = 0;
};
VgaPair attribute_pair(uint8_t attribute, bool blink);

// The adapter's own colours: each palette register's DAC entry (6 bits a
// primary widened to 8 by dac_to_8bit), the pair of `attribute`.
Theme vga_theme(const uint8_t palette[16], const uint8_t* dac, uint8_t border, uint8_t attribute, bool blink);

struct ThemeFormat {
  std::string_view name;  // as --export takes it
  std::string_view file;  // where the file goes, for the list of formats
  std::string_view download;  // a file name for saving it
  std::string (*write)(const Theme&);
};
std::span<const ThemeFormat> theme_formats();
// The format of that name; none for a name no format has.
const ThemeFormat* find_theme_format(std::string_view name);
// "kitty, alacritty, ...": every format's name.
std::string theme_format_names();
// One line a format: its name and the file it goes in.
std::string theme_formats_text();

// "#5500aa".
std::string hex_colour(Rgb c);

}  // namespace pigmento::front
