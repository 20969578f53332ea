// The theme from the adapter, and the list of formats.
#include "front/pc/theme.h"

#include "pc/emu/dos_console.h"

namespace pigmento::front {

// VGA 9, bright blue, becomes 12: bit 3 stays and blue moves from bit 0 to bit 2.
int ansi_of_vga(int c) { return (c & 8) | emu::SgrColourOrder[c & 7]; }

VgaPair attribute_pair(uint8_t attribute, bool blink) {
  // Attribute 9Eh has foreground 14, and background 1 with blink on but 9 with it off.
  return {attribute & 0x0F, (attribute >> 4) & (blink ? 0x07 : 0x0F)};
}

Theme vga_theme(const uint8_t palette[16], const uint8_t* dac, uint8_t border, uint8_t attribute, bool blink) {
  Theme t;
  for (int c = 0; c < 16; ++c) {
    // The colours are stored by ANSI index, but the palette registers keep the adapter's order,
    // which the settings line needs.
    t.colour[ansi_of_vga(c)] = dac_colour(dac, palette[c]);
    t.palette[c] = palette[c];
  }
  const VgaPair pair = attribute_pair(attribute, blink);
  // The pair holds VGA numbers, so it is converted before it indexes the colours filled in above.
  t.foreground = t.colour[ansi_of_vga(pair.foreground)];
  t.background = t.colour[ansi_of_vga(pair.background)];
  t.cursor = t.foreground;
  t.border = border;
  t.attribute = attribute;
  t.blink = blink;
  return t;
}

std::string hex_colour(Rgb c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s = "#";
  for (uint8_t v : {c.r, c.g, c.b}) {
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
  }
  return s;
}

const ThemeFormat* find_theme_format(std::string_view name) {
  // The pointer returned stays valid, as the formats are in static storage.
  for (const ThemeFormat& f : theme_formats())
    if (f.name == name) return &f;
  return nullptr;
}

std::string theme_format_names() {
  std::string names;
  for (const ThemeFormat& f : theme_formats()) {
    if (!names.empty()) names += ", ";
    names += f.name;
  }
  return names;
}

std::string theme_formats_text() {
  std::string text;
  for (const ThemeFormat& f : theme_formats()) {
    std::string line(f.name);
    // Pads the name to a column of 18; a longer name would be cut, and "windows-terminal" has 16.
    line.resize(18, ' ');
    text += line;
    text += f.file;
    text += '\n';
  }
  return text;
}

}  // namespace pigmento::front
