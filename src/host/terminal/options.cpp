/*
 * Turns the command line into an Options value and supplies the help and version texts. The words
 * are read in one pass from left to right: host options are consumed until the first word that is
 * not one, or until "--", and the rest is passed on untouched as the program's parameters.
 * Problems are not thrown or printed but left as a message in the error field, so a caller has to
 * look there before acting on the other fields. Nothing here opens a file or touches the terminal;
 * only the export format's name is checked against the known themes.
 */
#include "host/terminal/options.h"

#include <cstring>

#include "front/pc/theme.h"
#include "pc/emu/message_text.h"

#ifndef PIGMENTO_VERSION
// A fallback for builds that define no version. A build that does define one must give a quoted
// string literal, since version_text joins it to its neighbours at compile time.
#define PIGMENTO_VERSION "unknown"
#endif

namespace pigmento::terminal {

namespace {

// No DOS parameter begins with '-' (the program refuses it), so -h can only
// mean help.
constexpr const char* kShortHelp = "-h";

}  // namespace

// A bad option returns at once, with the fields read so far set and parameters still empty.
// Conflicts between options are looked for only after the whole line is read, as they do not
// depend on the order of the words.
Options parse_options(int argc, char** argv) {
  Options o;
  // Starts past the program's name. It is declared outside the loop because the copying of
  // parameters goes on from where the options ended.
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    // Help does not end the parsing: "-h --nonsense" still comes back with an error as well as
    // with help set.
    if (std::strcmp(a, kShortHelp) == 0) {
      o.help = true;
      continue;
    }
    // The first word without "--" stays unconsumed and becomes the first parameter. Host options
    // after it are no longer recognised: "BO --grow" gives two parameters and leaves grow false.
    if (std::strncmp(a, "--", 2) != 0) break;
    // Tested after the prefix check, which "--" itself passes. The index is moved on by hand
    // because break skips the loop's own increment; without that "--" would become a parameter.
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(a, "--help") == 0) {
      o.help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      o.version = true;
    } else if (std::strcmp(a, "--reapply") == 0) {
      o.reapply = true;
    } else if (std::strcmp(a, "--grow") == 0) {
      o.grow = true;
    } else if (std::strcmp(a, "--vga-colours") == 0) {
      o.vga_colours = true;
    } else if (std::strcmp(a, "--export") == 0 || std::strncmp(a, "--export=", 9) == 0) {
      // "--export" is 8 characters long, so a[8] is either the "=" or the terminating zero, and
      // reading it stays within the word. With "--export=kitty", a + 9 points at "kitty".
      if (a[8] == '=') {
        o.export_format = a + 9;
      } else if (i + 1 >= argc) {
        o.error = "--export needs a format: " + front::theme_format_names() + " (or help)";
        return o;
      } else {
        // Takes the next word whatever it looks like and steps over it, so the loop does not see
        // it again: "--export --grow" is refused for the format "--grow".
        o.export_format = argv[++i];
      }
      // "help" is let through as if it were a format and stays in export_format for the caller to
      // recognise.
      if (*o.export_format != "help" && front::find_theme_format(*o.export_format) == nullptr) {
        o.error = "--export: no format " + *o.export_format + "; the formats: " + front::theme_format_names() +
                  " (--export help says where each file goes)";
        return o;
      }
    } else if (std::strcmp(a, "--machine") == 0 || std::strncmp(a, "--machine=", 10) == 0) {
      // One machine a run: a second would silently win, as headless refuses.
      if (o.machine_file) {
        // The test is whether a name was given, not whether it has any text: "--machine=" stores
        // an empty name, and a second --machine is refused after it too.
        o.error = "--machine is given twice";
        return o;
      }
      // The same test as for --export, one place further on, as "--machine" has 9 characters.
      if (a[9] == '=') {
        o.machine_file = a + 10;
      } else if (i + 1 >= argc) {
        o.error = "--machine needs a file name";
        return o;
      } else {
        // The next word is the file name even when it begins with "--".
        o.machine_file = argv[++i];
      }
    } else {
      o.error = "unknown option " + emu::message_text(a) + " (see pigmento --help)";
      return o;
    }
  }
  for (; i < argc; ++i) o.parameters.emplace_back(argv[i]);
  // These three checks run in turn and each overwrites the message before it, so with --export,
  // --reapply and a parameter together the last one is reported.
  if (o.reapply && !o.parameters.empty()) o.error = "--reapply takes no parameters";
  if (o.export_format && !o.parameters.empty()) o.error = "--export takes no parameters: it changes nothing";
  if (o.export_format && o.reapply) o.error = "--export and --reapply go one at a time";
  return o;
}

std::string version_text() { return "pigmento " PIGMENTO_VERSION "\n"; }

// The --help text: data, kept out of any function.
constexpr char kHelpText[] = R"(Usage: pigmento [--machine FILE] [--vga-colours] [--grow] [--] [PARAMETER...]
       pigmento [--machine FILE] [--vga-colours] --reapply
       pigmento [--machine FILE] [--vga-colours] --export FORMAT
       pigmento -h | --help | --version
       pigmento --headless ...   (scripted runs; see docs/headless.md)

Sets the colours of the PC text console that Pigmento runs on: an emulated
VGA PC kept between runs, whose console is this terminal. Without
parameters it opens the 80 x 50 colour chart (the terminal must be at least
80 columns by 23 rows; fewer than 50 show a view that follows what you edit
and scrolls with Shift-Up/Down, Shift-PgUp/PgDn, Shift-Home/End and the
mouse wheel); with parameters it applies them and ends. At
the end the terminal's 16 colours follow the adapter's palette registers and
the shell goes on in the colours chosen.

Host options:
  --machine FILE  the PC to start from and save back to (default:
                  $XDG_STATE_HOME/pigmento/machine.json, or
                  ~/.local/state/pigmento/machine.json)
  --reapply       give this terminal the colours kept in the PC (palette and
                  the colours chosen last) and change nothing else: for
                  ~/.bashrc, new tmux panes, or after `reset`
  --vga-colours   give this terminal the VGA's own colours: its 16 colours and
                  its default colours become the exact RGB the chart shows,
                  the BIOS's colours too, not your theme's; kept for this
                  terminal in later runs until a T reset (pigmento TT) gives
                  the theme back
  --grow          for the colour chart, ask a terminal of fewer than 80 x 50
                  to grow to it (xterm's window operations, where allowed:
                  XTerm*allowWindowOps), and give its size back at the end
                  unless you resized it meanwhile
  --export FORMAT the 16 colours, the default colours and the cursor as a
                  theme file for another terminal, to standard output, in
                  its ANSI order; changes nothing. The colours this terminal
                  shows (with --vga-colours, or outside a terminal, the
                  VGA's). FORMAT: kitty, alacritty, foot, wezterm,
                  xresources, windows-terminal, iterm2, gnome-terminal,
                  linux-vt, css, pigmento; --export help says where each
                  file goes                 example: pigmento --export kitty
  -h, --help      this text
  --version       the version
  --              ends the host options

Parameters, applied left to right (either case):
  BF[B]       colours: background letter A-H, foreground letter A-P, B blinks
              A black  B blue     C green     D cyan     E red
              F magenta  G brown  H light grey  I dark grey  J light blue
              K light green  L light cyan  M light red  N light magenta
              O yellow  P white                         example: pigmento BO
  '!0', '!1'  bright backgrounds / blinking             example: pigmento '!0'
  Rn          border (overscan) colour n                example: pigmento R33
  Pn,n,...    palette registers 0, 1, ...: up to 16 numbers; the registers
              after the last one given become 0, so a short list turns
              colours black (P0,1,2,3,4,5,20,7 blackens 8-15): give all 16
              example: pigmento P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63
  Tx          reset the colours to the BIOS defaults    example: pigmento TT
  '$FILE'     save border and palette as a batch file
              example: pigmento '$TINTS.BAT'
Quote '!0', '!1' and '$FILE' in the shell: unquoted, bash takes !0 for its
history and $FILE for a variable.
Numbers are decimal, or $ and hexadecimal ($3F); their low 8 bits count.
General example: pigmento HI '!0' R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63

Files are read and written in the current directory (the PC's C:\). A saved
batch file re-applies its settings with `sh FILE`: it runs `Pigmento`, which
must be on PATH (it is once installed; from a build folder:
PATH="$PWD/build:$PATH" sh FILE).

Keys in the colour chart: arrows, Home, End select; Enter accepts, Ctrl-Home
accepts with blink, Esc cancels; PgUp/PgDn border; Alt-P palette, Alt-R
border, Alt-T reset, Alt-S save, Alt-B blink; the mouse selects too.
Ctrl-\ is Ctrl-Break. Each Alt command is also a click on its key name in
the help panel at the bottom of the chart (in fewer than 50 rows Shift-PgDn
or the mouse wheel scrolls to it): the way in where the terminal's menu
takes the Alt key (xfce4-terminal's Alt-T opens its Terminal menu).
terminal.md says how to free Alt in xterm, urxvt, xfce4-terminal, GNOME
Terminal and VTE, kitty, alacritty, konsole and tmux.

Exit status: the program's (0 for every orderly end, a DOS error number
after a failed save), 1 when there is no terminal for the colour chart or it
is too small, 2 for a bad host option; for --export, 1 when standard output
does not take the whole file (closed, a full disk). A refused parameter and
a failed save are also named on standard error. NO_COLOR set: pigmento's
own messages come without colours.

Guides: terminal.md (this terminal host), headless.md and dos.md, in
/usr/share/doc/pigmento when installed (docs/ in the source tree).
)";

// The help text lists the export formats by hand, while the error messages get them from
// front::theme_format_names(); a new format has to be added to the text as well.
std::string help_text() { return kHelpText; }

}  // namespace pigmento::terminal
