#include "host/terminal/colour_handoff.h"

#include <cstdlib>
#include <cstring>

#include "host/terminal/handoff.h"
#include "host/terminal/screen.h"
#include "host/terminal/shown_colours.h"
#include "pc/emu/dos_console.h"
#include "pc/emu/video_modes.h"

namespace pigmento::terminal {

namespace {

// Light grey on black, as the Linux console's own default colours.
constexpr std::string_view kLinuxOwnColours = "\x1b[0;37;40m";

// A terminal may keep a colour at its own depth and answer with it rounded.
bool same_colour(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Whether the terminal still shows what Pigmento set; a terminal that did
// not answer is taken at the record's word.
bool still_shown(const TerminalRecord::Entry& entry, const std::optional<Rgb>& answer) {
  return entry.set && (!answer || same_colour(*answer, entry.shown));
}

void forget_what_is_gone(TerminalRecord& record, const ColourAnswers& answers) {
  for (int i = 0; i < 16; ++i)
    if (!still_shown(record.colour[i], answers.colour[i])) record.colour[i] = {};
  if (!still_shown(record.foreground, answers.foreground)) record.foreground = {};
  if (!still_shown(record.background, answers.background)) record.background = {};
  if (!record.foreground.set && !record.background.set) record.pair_foreground = record.pair_background = -1;
}

// What the record says the terminal shows: what Pigmento set, or none
// where it shows its own.
std::optional<Rgb> recorded(const TerminalRecord::Entry& entry) {
  return entry.set ? std::optional<Rgb>(entry.shown) : std::nullopt;
}

// -> whether the terminal's own colour was not known.
bool set_default(std::string& out, DefaultColour which, TerminalRecord::Entry& entry, Rgb colour,
                 const std::optional<Rgb>& answer) {
  if (!entry.set) entry.own = answer;
  entry.set = true;
  entry.shown = colour;
  out += osc_set_default(which, colour);
  return !entry.own;
}

// -> whether its own colour was not known (only reset).
bool give_default_back(std::string& out, DefaultColour which, TerminalRecord::Entry& entry) {
  if (!entry.set) return false;  // the terminal shows its own
  const bool unknown = !entry.own;
  out += entry.own ? osc_set_default(which, *entry.own) : osc_reset_default(which);
  entry = {};
  return unknown;
}

bool vga_colours(const HandoffRequest& request, const TerminalRecord& record) {
  return request.vga == HandoffRequest::Vga::kOn || (request.vga == HandoffRequest::Vga::kAsKept && record.vga);
}

// The request as this terminal is to show it: with the VGA's own colours,
// every colour and the shell's pair, light grey on black too.
HandoffRequest what_to_show(const HandoffRequest& request, const TerminalRecord& record) {
  if (!vga_colours(request, record)) return request;
  HandoffRequest vga = request;
  for (int i = 0; i < 16; ++i) vga.colours.colour[i] = request.colours.vga[i];
  vga.pair = request.shell;
  return vga;
}

// What changes to show `request` (as what_to_show made it) in the terminal.
ColourChanges changes_to(const HandoffRequest& request, const TerminalRecord& record) {
  ColourChanges changes;
  for (int i = 0; i < 16; ++i)
    changes.colour[i] = request.changed[i] || request.colours.colour[i] != recorded(record.colour[i]);
  const bool given = record.foreground.set || record.background.set;
  if (request.defaults || !request.pair) {
    changes.defaults = request.defaults || given;  // without a pair: the terminal's own again
  } else {
    const int fg = request.pair->foreground, bg = request.pair->background;
    changes.defaults = !given || record.pair_foreground != fg || record.pair_background != bg ||
                       changes.colour[fg] || changes.colour[bg];
  }
  return changes;
}

// The console is not asked: the record says what it was given, its own
// colours are the console's defaults.
Handoff linux_handoff(const HandoffRequest& request, const TerminalRecord& before) {
  const ColourChanges changes = changes_to(request, before);
  Handoff result{{}, before};
  std::string& out = result.bytes;
  TerminalRecord& record = result.record;
  bool gives_back = false;
  for (int i = 0; i < 16; ++i) gives_back |= changes.colour[i] && !request.colours.colour[i];
  // The console gives its colours back only all at once: then every colour
  // still set is set again.
  if (gives_back) out += kLinuxResetPalette;
  for (int i = 0; i < 16; ++i) {
    const std::optional<Rgb>& want = request.colours.colour[i];
    if (want && (gives_back || changes.colour[i])) out += linux_set_colour(i, *want);
    if (gives_back || changes.colour[i])
      record.colour[i] = want ? TerminalRecord::Entry{true, *want, std::nullopt} : TerminalRecord::Entry{};
  }
  if (changes.defaults) {
    out += request.pair ? sgr_for_attribute(request.pair->attribute) : std::string(kLinuxOwnColours);
    out += kLinuxStoreDefaultColours;
    if (!request.pair) out += kSgrReset;
    record.foreground = record.background = {};
    record.pair_foreground = record.pair_background = -1;
    if (request.pair) {
      const int fg = request.pair->foreground, bg = request.pair->background;
      const ShownColours shown = shown_colours(request.colours, before, false, request.pair);
      record.foreground = {true, shown.foreground, std::nullopt};
      record.background = {true, shown.background, std::nullopt};
      record.pair_foreground = fg;
      record.pair_background = bg;
    }
  }
  return result;
}

}  // namespace

PaletteProtocol palette_protocol_for(const char* term) {
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return PaletteProtocol::kNone;
  if (std::strcmp(term, "linux") == 0) return PaletteProtocol::kLinux;
  return PaletteProtocol::kXterm;
}

OwnDefaults own_defaults_said(const char* term, const char* colorfgbg) {
  OwnDefaults own;
  if (term == nullptr || std::strncmp(term, "rxvt", 4) != 0 || colorfgbg == nullptr) return own;
  const std::string_view said = colorfgbg;
  const auto index = [](std::string_view field) {
    if (field.empty() || field.size() > 2 || field.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    const int i = std::atoi(std::string(field).c_str());
    return i < 16 ? i : -1;
  };
  const size_t first = said.find(';'), last = said.rfind(';');
  if (first == std::string_view::npos) return own;
  own.foreground = index(said.substr(0, first));
  own.background = index(said.substr(last + 1));
  return own;
}

AdapterColours adapter_colours(const uint8_t palette[16], const uint8_t* dac) {
  AdapterColours colours;
  for (int c = 0; c < 16; ++c) {
    const uint8_t* e = dac + 3 * (palette[c] & 0x3F);
    const int i = ansi_of_vga(c);
    colours.vga[i] = Rgb{dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
    if (palette[c] != emu::DefaultColourPalette[c]) colours.colour[i] = colours.vga[i];
  }
  return colours;
}

ConsolePair console_colours(uint8_t attribute, bool blink) {
  const front::VgaPair pair = front::attribute_pair(attribute, blink);
  return ConsolePair{attribute, ansi_of_vga(pair.foreground), ansi_of_vga(pair.background)};
}

std::optional<ConsolePair> console_pair(uint8_t attribute, bool blink) {
  const ConsolePair pair = console_colours(attribute, blink);
  if (pair.foreground == 7 && pair.background == 0) return std::nullopt;
  return pair;
}

bool TerminalRecord::empty() const { return *this == TerminalRecord{}; }

ColourChanges colour_changes(const HandoffRequest& request, const TerminalRecord& record) {
  return changes_to(what_to_show(request, record), record);
}

ColourQuestions handoff_questions(const HandoffRequest& asked, const TerminalRecord& record) {
  const HandoffRequest request = what_to_show(asked, record);
  ColourQuestions q;
  if (request.protocol != PaletteProtocol::kXterm) return q;
  const ColourChanges changes = changes_to(request, record);
  for (int i = 0; i < 16; ++i) q.colour[i] = changes.colour[i];
  if (changes.defaults) {
    if (request.pair) {
      q.colour[request.pair->foreground] = q.colour[request.pair->background] = true;
      q.foreground = q.background = true;
      // Where its own default colours are palette colours, they are asked
      // while the terminal still shows its own.
      const OwnDefaults& own = request.own_defaults;
      if (!record.foreground.set && own.foreground >= 0) q.colour[own.foreground] = true;
      if (!record.background.set && own.background >= 0) q.colour[own.background] = true;
    } else {
      q.foreground = record.foreground.set;
      q.background = record.background.set;
    }
  }
  return q;
}

Handoff colour_handoff(const HandoffRequest& asked, const TerminalRecord& before, const ColourAnswers& answers) {
  Handoff result{{}, before};
  if (asked.protocol == PaletteProtocol::kNone) return result;
  const HandoffRequest request = what_to_show(asked, before);
  if (request.protocol == PaletteProtocol::kLinux) result = linux_handoff(request, before);
  result.record.vga = vga_colours(asked, before);
  if (request.protocol == PaletteProtocol::kLinux) return result;
  std::string& out = result.bytes;
  TerminalRecord& record = result.record;
  const ColourChanges changes = changes_to(request, before);
  forget_what_is_gone(record, answers);

  for (int i = 0; i < 16; ++i) {
    TerminalRecord::Entry& entry = record.colour[i];
    if (!changes.colour[i]) continue;
    if (const std::optional<Rgb>& want = request.colours.colour[i]) {
      if (!entry.set) entry.own = answers.colour[i];
      entry.set = true;
      entry.shown = *want;
      out += osc_set_colour(i, *want);
    } else if (entry.set) {
      out += entry.own ? osc_set_colour(i, *entry.own) : osc_reset_colour(i);
      entry = {};
    }
  }

  if (!changes.defaults) return result;
  if (!request.pair) {
    result.unknown_pair_reset = give_default_back(out, DefaultColour::kForeground, record.foreground);
    result.unknown_pair_reset |= give_default_back(out, DefaultColour::kBackground, record.background);
    record.pair_foreground = record.pair_background = -1;
    // The shell writes in them from now on: the colours an earlier run's
    // SGR made current go too (also where they never became the defaults).
    out += kSgrReset;
    return result;
  }
  // The pair as the palette shows it now (shown_colours: as the chart drew
  // it). Its own default colours: as it answers, else the palette colours
  // it says they are, as it showed them before Pigmento set any.
  const ShownColours colours = shown_colours(
      request.colours, terminal_theme(before, answers, request.own_defaults), vga_colours(asked, before), request.pair);
  const auto own_palette = [&](int index) -> std::optional<Rgb> {
    if (index < 0) return std::nullopt;
    return before.colour[index].set ? before.colour[index].own : answers.colour[index];
  };
  const int fg = request.pair->foreground, bg = request.pair->background;
  result.pair_over_unknown =
      set_default(out, DefaultColour::kForeground, record.foreground, colours.foreground,
                  answers.foreground ? answers.foreground : own_palette(request.own_defaults.foreground));
  result.pair_over_unknown |=
      set_default(out, DefaultColour::kBackground, record.background, colours.background,
                  answers.background ? answers.background : own_palette(request.own_defaults.background));
  record.pair_foreground = fg;
  record.pair_background = bg;
  return result;
}

}  // namespace pigmento::terminal
