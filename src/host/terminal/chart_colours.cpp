/*
 * Resolves the adapter's palette and DAC into the chart's sixteen colours, then matches the border
 * against them.
 */
#include "host/terminal/chart_colours.h"

namespace pigmento::terminal {

ScreenColours::ScreenColours(const front::MonitorSource& source, const ChartLook& look)
    : attribute(source), border(front::border_colour(source)) {
  const ShownColours shown =
      shown_colours(adapter_colours(source.palette, source.dac), look.theme, look.vga, std::nullopt);
  for (int c = 0; c < 16; ++c) attribute.c[c] = shown.colour[ansi_of_vga(c)];
  // The lowest matching register wins; only six bits count, so border 0x47 matches a register
  // holding 0x07.
  for (int c = 0; c < 16 && border_attribute < 0; ++c)
    if ((source.palette[c] & 0x3F) == (source.border & 0x3F)) border_attribute = c;
  if (border_attribute >= 0) border = attribute.c[border_attribute];
  // Without a match, border keeps its initial colour and only the index is approximated.
  border_ansi = ansi_of_vga(border_attribute >= 0 ? border_attribute : nearest_colour(border, attribute.c, 16));
}

}  // namespace pigmento::terminal
