// The colours the chart draws the emulated screen in: each of the 16
// attribute colours as this terminal will show it once the chart hands its
// colours over (shown_colours), so that what the user picks is what the
// shell gets; the border as the attribute colour that selects the same DAC
// entry, else as the DAC shows it.
#pragma once

#include <cstdint>

#include "front/pc/monitor.h"
#include "host/terminal/shown_colours.h"

namespace pigmento::terminal {

// What the chart knows of the terminal's colours. The default, the VGA's
// own colours, draws every colour as the DAC holds it.
struct ChartLook {
  TerminalTheme theme;
  bool vga = true;
  // How a terminal of 16 colours has its palette set to the chart's while
  // it is open (none: it shows its own).
  PaletteProtocol palette = PaletteProtocol::kNone;
};

struct ScreenColours {
  front::AttributeColours attribute;  // by attribute colour
  Rgb border;
  // The attribute colour whose ANSI colour shows the border, -1: none does.
  int border_attribute = -1;
  // The ANSI colour that shows the border in a terminal of 16 colours: the
  // border attribute colour's, else the one nearest to it.
  int border_ansi = 0;
  ScreenColours(const front::MonitorSource& source, const ChartLook& look);
};

}  // namespace pigmento::terminal
