#include "host/terminal/shown_colours.h"

namespace pigmento::terminal {

namespace {

// What the terminal shows of its own: the record's word where Pigmento
// changed it, else its answer now.
std::optional<Rgb> own(const TerminalRecord::Entry& entry, const std::optional<Rgb>& answer) {
  return entry.set ? entry.own : answer;
}

}  // namespace

TerminalTheme terminal_theme(const TerminalRecord& record, const ColourAnswers& answers, const OwnDefaults& said) {
  TerminalTheme theme;
  for (int i = 0; i < 16; ++i) theme.colour[i] = own(record.colour[i], answers.colour[i]);
  theme.foreground = own(record.foreground, answers.foreground);
  theme.background = own(record.background, answers.background);
  if (!theme.foreground && !record.foreground.set && said.foreground >= 0)
    theme.foreground = theme.colour[said.foreground];
  if (!theme.background && !record.background.set && said.background >= 0)
    theme.background = theme.colour[said.background];
  return theme;
}

ShownColours shown_colours(const AdapterColours& adapter, const TerminalTheme& theme, bool vga,
                           const std::optional<ConsolePair>& pair) {
  ShownColours shown;
  for (int i = 0; i < 16; ++i) {
    if (vga) shown.colour[i] = adapter.vga[i];
    else shown.colour[i] = adapter.colour[i].value_or(theme.colour[i].value_or(adapter.vga[i]));
  }
  if (pair) {
    shown.foreground = shown.colour[pair->foreground];
    shown.background = shown.colour[pair->background];
  } else if (vga) {
    shown.foreground = shown.colour[7];
    shown.background = shown.colour[0];
  } else {
    // The terminal's own default colours; where it did not say them, as
    // SGR 37 on 40 shows.
    shown.foreground = theme.foreground.value_or(shown.colour[7]);
    shown.background = theme.background.value_or(shown.colour[0]);
  }
  return shown;
}

ShownColours shown_colours(const AdapterColours& adapter, const TerminalRecord& record, bool vga,
                           const std::optional<ConsolePair>& pair) {
  return shown_colours(adapter, terminal_theme(record), vga, pair);
}

}  // namespace pigmento::terminal
