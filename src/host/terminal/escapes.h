// The terminal's escape sequences and modes, by name. Everything the terminal
// host sends is built from these; no literal sequence appears elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "front/pc/rgb.h"

namespace pigmento::terminal {

inline constexpr std::string_view kCsi = "\x1b[";
inline constexpr std::string_view kOsc = "\x1b]";
inline constexpr std::string_view kSt = "\x1b\\";      // string terminator
inline constexpr std::string_view kSgrReset = "\x1b[0m";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";
inline constexpr std::string_view kCursorHome = "\x1b[H";

// DEC private modes (CSI ? n h sets, CSI ? n l resets).
enum class DecMode : int {
  kCursorVisible = 25,
  kMouseButtons = 1000,      // report presses and releases
  kMouseSgr = 1006,          // ... in the SGR form CSI < b;x;y M/m
  kMetaSendsEscape = 1036,   // Alt (Meta) with a key sends Esc before it
  kAlternateScreen = 1049,   // alternate screen, cursor saved
  kSynchronizedOutput = 2026,
};

std::string set_mode(DecMode mode);
std::string reset_mode(DecMode mode);
// DECRQM, CSI ? n $ p: asks the terminal for the mode's state; it answers
// with DECRPM, CSI ? n ; state $ y (when it knows the request at all).
std::string request_mode(DecMode mode);

// The states a DECRPM report gives a mode.
enum class ModeState : int {
  kNotRecognized = 0,
  kSet = 1,
  kReset = 2,
  kPermanentlySet = 3,
  kPermanentlyReset = 4,
};

// DECSCUSR cursor styles.
enum class CursorStyle : int {
  kDefault = 0,
  kBlinkingBlock = 1,
  kBlinkingUnderline = 3,
};
std::string cursor_style(CursorStyle style);

// xterm's window operation 8: the text area resized to rows x columns
// (CSI 8 ; rows ; columns t). Terminals that do not allow it ignore it.
std::string resize_text_area(int rows, int columns);

// The window title (xterm family, tmux's pane title): OSC 2;text ST sets it;
// xterm's title stack (window operations 22 and 23, CSI 22;0t and 23;0t)
// keeps the one before and gives it back. Terminals without a stack ignore
// those two. `text`: printable ASCII.
std::string osc_set_title(std::string_view text);
inline constexpr std::string_view kPushTitle = "\x1b[22;0t";
inline constexpr std::string_view kPopTitle = "\x1b[23;0t";

// The screen's rows moved up (positive) or down (negative) by |rows|: the
// cursor home, then DL or IL of that many lines. Not SU/SD, which the
// Linux console does not know.
void append_scroll(std::string& out, int rows);

// CUP, 1-based.
void append_cursor_to(std::string& out, int row, int column);

using front::Rgb;

// How many colours the terminal shows: 16 as SGR 30-37/40-47 and the
// bright 90-97/100-107, or as the Linux console has them (bright by bold
// and blink, in one SGR with both colours, since 30-37 leave bold on).
enum class ColourDepth { kTrueColour, k256, k16, kConsole16 };
inline bool sixteen_colours(ColourDepth depth) { return depth == ColourDepth::k16 || depth == ColourDepth::kConsole16; }

// Of `count` colours, the index of the one nearest to `colour`.
int nearest_colour(Rgb colour, const Rgb* colours, int count);
// ANSI colour `index` (0-15) as the VGA shows it at the BIOS's palette.
Rgb vga_ansi_colour(int index);

// The nearest of the 256 colours of the xterm palette (16 system colours
// left out: the user's theme moves them).
int nearest_256(Rgb colour);
// Colour `index` of the xterm palette; 0-15 as an xterm shows them out of
// the box (a theme may show others).
Rgb colour_of_256(int index);

// SGR for a foreground or background colour at the given depth.
void append_foreground(std::string& out, Rgb colour, ColourDepth depth);
void append_background(std::string& out, Rgb colour, ColourDepth depth);
// SGR with both at once: CSI 38;..;48;.. m. With 16 colours, the nearest
// of the VGA's.
void append_colours(std::string& out, Rgb fg, Rgb bg, ColourDepth depth);
// SGR for ANSI colours (0-15) at one of the 16-colour depths; -1: leave it
// (where the depth can).
void append_ansi_colours(std::string& out, int fg, int bg, ColourDepth depth);

// Terminal palette control (xterm family): OSC 4;index;rgb:rr/gg/bb ST sets
// one of the 16 ANSI colours, OSC 104;index ST gives it back.
std::string osc_set_colour(int ansi_index, Rgb colour);
std::string osc_reset_colour(int ansi_index);

// The terminal's default foreground and background (xterm's dynamic colours
// 10 and 11): OSC 10/11;rgb:rr/gg/bb ST sets one, OSC 110/111 ST gives it back.
enum class DefaultColour : int { kForeground = 10, kBackground = 11 };
std::string osc_set_default(DefaultColour which, Rgb colour);
std::string osc_reset_default(DefaultColour which);

// Questions to the terminal. They end in BEL, not ST: the terminal answers
// with the terminator it was asked with, and rxvt-unicode ends an answer to
// ST with a lone ESC.
std::string osc_query_colour(int ansi_index);        // OSC 4;index;? BEL
std::string osc_query_default(DefaultColour which);  // OSC 10/11;? BEL
// Primary device attributes: every terminal answers CSI ? ... c, so it
// marks the end of the answers to the questions asked before it.
inline constexpr std::string_view kDeviceAttributesRequest = "\x1b[c";

// The Linux console: ESC ] P n rr gg bb sets colour n, ESC ] R resets all,
// ESC [ 8 ] makes the current colours the default ones (what SGR 0 gives).
std::string linux_set_colour(int ansi_index, Rgb colour);
inline constexpr std::string_view kLinuxResetPalette = "\x1b]R";
inline constexpr std::string_view kLinuxStoreDefaultColours = "\x1b[8]";

}  // namespace pigmento::terminal
