// The terminal's colours after a run: its 16 ANSI colours follow the
// adapter's palette registers, and its default foreground and background
// follow the colours handed to the ANSI driver, so that SGR 0, `clear` and
// the shell's prompt keep them. Each terminal is brought from what its
// record says it was last given to the PC's state as the run leaves it
// (the PC is shared by every terminal; the record is this terminal's
// alone), and nothing else is touched; what the terminal showed before
// Pigmento first set a colour is kept (TerminalRecord) and given back when
// the adapter goes back to its BIOS values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "front/pc/theme.h"
#include "host/terminal/colour_query.h"
#include "host/terminal/escapes.h"

namespace pigmento::terminal {

// The adapter's colour numbers as the terminal's ANSI indices: one rule,
// the theme writers' (front/pc/theme.h).
using front::ansi_of_vga;

// How the terminal's colours are set.
enum class PaletteProtocol {
  kNone,   // TERM=dumb: not at all
  kXterm,  // OSC 4 / 104, OSC 10 / 11 / 110 / 111
  kLinux,  // the Linux console: ESC ] P / ESC ] R, ESC [ 8 ]
};
PaletteProtocol palette_protocol_for(const char* term);
// The terminal's own default colours as palette colours (ANSI index; -1:
// not said). rxvt-unicode answers no question for them and ignores OSC
// 110/111, but says in COLORFGBG ("fg;bg" or "fg;pixmap;bg") which of its
// starting palette colours they are, "default" where they are none.
struct OwnDefaults {
  int foreground = -1, background = -1;
  friend bool operator==(const OwnDefaults&, const OwnDefaults&) = default;
};
OwnDefaults own_defaults_said(const char* term, const char* colorfgbg);

// By ANSI index: the colour that a register off its BIOS value selects in
// the DAC (6 bits widened to 8), or none where the register holds its BIOS
// value and the terminal shows its own colour; and what every register
// selects, the VGA's own colours, BIOS values included.
struct AdapterColours {
  std::optional<Rgb> colour[16];
  Rgb vga[16];
};
AdapterColours adapter_colours(const uint8_t palette[16], const uint8_t* dac);

// The ANSI driver's colours as ANSI indices. Light grey on black is what
// SGR 0 gives: the terminal's own default colours, so no pair.
struct ConsolePair {
  uint8_t attribute = 0x07;
  int foreground = 7, background = 0;
};
// `blink`: the adapter's blink switch (off: bit 7 is a bright background).
std::optional<ConsolePair> console_pair(uint8_t attribute, bool blink);
// The same, light grey on black too: with the VGA's own colours, the
// terminal's default colours are those.
ConsolePair console_colours(uint8_t attribute, bool blink);

// What Pigmento has set in one terminal, and what it showed before.
struct TerminalRecord {
  struct Entry {
    bool set = false;
    Rgb shown;               // what Pigmento set
    std::optional<Rgb> own;  // what the terminal showed before; none: it did not say
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  Entry colour[16];  // by ANSI index
  Entry foreground, background;
  // The ANSI colours the default colours were set from; -1: not known.
  int pair_foreground = -1, pair_background = -1;
  // The terminal is given the VGA's own colours, not its theme's
  // (--vga-colours), until a reset gives the theme back.
  bool vga = false;
  // The terminal answered nothing at all when last asked, not even the
  // device attributes, in the whole time allowed: it is not asked again.
  bool silent = false;
  // The user was told that this terminal's own default colours are not
  // known, so cannot be given back (said once a terminal).
  bool unknown_pair_said = false;
  bool empty() const;
  friend bool operator==(const TerminalRecord&, const TerminalRecord&) = default;
};

struct HandoffRequest {
  PaletteProtocol protocol = PaletteProtocol::kXterm;
  AdapterColours colours;        // as the run leaves the adapter
  // The ANSI colours the run changed (all of them: re-apply). Those where
  // the terminal's record differs from `colours` change too.
  bool changed[16] = {};
  // The run handed colours to the ANSI driver or gave them back: the
  // default colours are set again. They change too where the record says
  // the terminal was given another pair, or where `pair` uses a colour
  // that changes.
  bool defaults = false;
  std::optional<ConsolePair> pair;  // the ANSI driver's colours now
  ConsolePair shell;                // the same, light grey on black too
  // The VGA's own colours: asked for on this run (--vga-colours), ended on
  // it (a reset gave the terminal's own colours back), or as the
  // terminal's record keeps them.
  enum class Vga { kAsKept, kOn, kOff } vga = Vga::kAsKept;
  OwnDefaults own_defaults;         // own_defaults_said
};

// The ANSI colours that change in this terminal: those the run changed and
// those where the record says the terminal shows other than the PC's.
struct ColourChanges {
  bool colour[16] = {};
  bool defaults = false;  // the default colours are set or given back
};
ColourChanges colour_changes(const HandoffRequest& request, const TerminalRecord& record);

// What the terminal must be asked first: the colours about to change (what
// it shows now is its own, unless Pigmento set it), the pair's colours and
// its default colours when those are to follow the pair.
ColourQuestions handoff_questions(const HandoffRequest& request, const TerminalRecord& record);

struct Handoff {
  std::string bytes;
  TerminalRecord record;
  // A pair was set where the terminal had not said its own default
  // colours (rxvt-unicode started with -bg, a terminal that answers no
  // question), which therefore cannot be given back.
  bool pair_over_unknown = false;
  // Default colours the terminal never said were given back by resetting
  // them (OSC 110/111), which some terminals ignore.
  bool unknown_pair_reset = false;
};
// The bytes that carry the request out on this terminal, and the record
// after them. Where the answers show that the terminal no longer shows what
// the record says Pigmento set (another terminal on the same device, a
// reset, a new theme), that entry is forgotten.
Handoff colour_handoff(const HandoffRequest& request, const TerminalRecord& record, const ColourAnswers& answers);

}  // namespace pigmento::terminal
