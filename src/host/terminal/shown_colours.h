// The colours a terminal shows once the colour hand-off is done, decided in
// one place for everything that shows or writes them: the chart draws each
// colour as the shell will get it after Enter, the hand-off sets the
// default colours from them, a theme written out holds them.
//
// A palette register at its BIOS value leaves the terminal its own colour
// (its theme's, where the terminal said it), a register the user changed
// shows the DAC's colour; with the VGA's own colours (--vga-colours) every
// colour is the DAC's. A colour the terminal never said is taken as the
// VGA shows it.
#pragma once

#include <optional>

#include "host/terminal/colour_handoff.h"
#include "host/terminal/colour_query.h"

namespace pigmento::terminal {

// A terminal's own colours: its 16 ANSI colours and its default foreground
// and background; none where it did not say.
struct TerminalTheme {
  std::optional<Rgb> colour[16];  // by ANSI index
  std::optional<Rgb> foreground, background;
  friend bool operator==(const TerminalTheme&, const TerminalTheme&) = default;
};

// The theme as the terminal's record keeps it where Pigmento set a colour
// (what the terminal showed before), else as the terminal answers now
// (`answers`), else, for the default colours, the palette colours that
// `said` names (rxvt-unicode's COLORFGBG).
TerminalTheme terminal_theme(const TerminalRecord& record, const ColourAnswers& answers = {},
                             const OwnDefaults& said = {});

struct ShownColours {
  Rgb colour[16];               // by ANSI index
  Rgb foreground, background;  // the default colours the shell writes in
  friend bool operator==(const ShownColours&, const ShownColours&) = default;
};

// What the terminal shows after the hand-off: `adapter` as the run leaves
// the adapter, `theme` the terminal's own colours, `vga` whether the VGA's
// own colours are in force, `pair` the ANSI driver's colours (none: light
// grey on black, the terminal's own default colours; with the VGA's own
// colours, light grey and black).
ShownColours shown_colours(const AdapterColours& adapter, const TerminalTheme& theme, bool vga,
                           const std::optional<ConsolePair>& pair);
// The same with the theme the record keeps.
ShownColours shown_colours(const AdapterColours& adapter, const TerminalRecord& record, bool vga,
                           const std::optional<ConsolePair>& pair);

}  // namespace pigmento::terminal
