#include "host/terminal/theme_export.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "front/pc/theme.h"
#include "host/terminal/colour_handoff.h"
#include "host/terminal/colour_query.h"
#include "host/terminal/machine_store.h"
#include "host/terminal/shown_colours.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_record.h"
#include "host/terminal/tty.h"
#include "pc/emu/machine.h"
#include "pc/emu/write_all.h"

namespace pigmento::terminal {

namespace {

constexpr int kStatusNotWritten = 1;
constexpr int kStatusNoMachine = 2;

void say(const std::string& line) { emu::write_all(STDERR_FILENO, line + "\n"); }

std::string help() {
  return "pigmento --export FORMAT writes one of these to standard output; where the file goes:\n" +
         front::theme_formats_text();
}

// The whole text to standard output and closed there, so that a file
// system that says no only at the close is heard too; a file cut short is
// never a success.
int write_out(const std::string& text) {
  if (emu::write_all(STDOUT_FILENO, text) && close(STDOUT_FILENO) == 0) return 0;
  say(std::string("pigmento: the theme was not written (standard output: ") + std::strerror(errno) +
      "); what went out of it is not a whole file");
  return kStatusNotWritten;
}

// The terminal this run is in: the first of standard output, error and
// input that is one (the file goes to standard output, mostly not it).
std::optional<int> terminal_fd() {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO})
    if (isatty(fd) == 1) return fd;
  return std::nullopt;
}

// This terminal's own colours: its record's word where Pigmento set a
// colour, its answers for the rest (not asked where it never answers, nor
// from the background, where asking would stop the export until it is
// brought to the foreground); the Linux console's, its colour map, as the
// chart takes them.
TerminalTheme own_theme(int fd, const TerminalRecord& record) {
  const char* term = std::getenv("TERM");
  const PaletteProtocol protocol = palette_protocol_for(term != nullptr ? term : "");
  // The console's own colours are its colour map, whatever Pigmento set.
  if (protocol == PaletteProtocol::kLinux) return terminal_theme({}, console_colour_map(fd));
  ColourQuestions questions;
  for (int i = 0; i < 16; ++i) questions.colour[i] = !record.colour[i].set;
  questions.foreground = !record.foreground.set;
  questions.background = !record.background.set;
  ColourAnswers answers;
  if (!record.silent && tcgetpgrp(fd) == getpgrp() && protocol == PaletteProtocol::kXterm && questions.any())
    answers = parse_answers(ask_terminal(fd, question_bytes(questions), answers_complete, kAnswerTimeoutMs));
  return terminal_theme(record, answers, own_defaults_said(term != nullptr ? term : "", std::getenv("COLORFGBG")));
}

// The colours as this terminal shows them after the runs so far (the
// chart's and the hand-off's rule), over the VGA's own in `theme`.
void as_this_terminal_shows(int fd, const emu::Machine& machine, uint8_t attribute, front::Theme& theme) {
  const std::optional<std::string> path =
      default_state_folder().empty() ? std::nullopt : terminal_record_path(fd);
  const TerminalRecord record =
      path ? load_terminal_record(*path, terminal_identity(fd), /*read_only=*/true).record : TerminalRecord{};
  const auto a = machine.adapter();
  const ShownColours shown = shown_colours(adapter_colours(a.palette, machine.dac()), own_theme(fd, record),
                                           record.vga, console_pair(attribute, a.blink));
  for (int i = 0; i < 16; ++i) theme.colour[i] = shown.colour[i];
  theme.foreground = theme.cursor = shown.foreground;
  theme.background = shown.background;
}

}  // namespace

int export_theme(const Options& options) {
  if (*options.export_format == "help") return write_out(help());
  const front::ThemeFormat& format = *front::find_theme_format(*options.export_format);
  const std::string path = options.machine_file ? *options.machine_file : default_machine_path();
  emu::MachineConfig config;  // no home folder: a freshly booted PC
  if (!path.empty()) {
    LoadedMachine loaded = load_machine(path, {}, LoadFor::Export);
    if (!loaded.refusal.empty()) {
      say(loaded.refusal);
      return kStatusNoMachine;
    }
    config = loaded.config;
  }
  const emu::Machine machine(config);
  const auto a = machine.adapter();
  front::Theme theme = front::vga_theme(a.palette, machine.dac(), a.border, config.attribute, a.blink);
  const std::optional<int> fd = terminal_fd();
  if (fd && !options.vga_colours) as_this_terminal_shows(*fd, machine, config.attribute, theme);
  return write_out(format.write(theme));
}

}  // namespace pigmento::terminal
