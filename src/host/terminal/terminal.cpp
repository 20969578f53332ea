// `pigmento [parameters]` in a terminal: the emulated PC from the machine
// file, the program on it, and at the end the terminal, the machine file
// and the user's colours left as the run leaves the PC.
#include "host/terminal/terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "front/pc/command_tail.h"
#include "front/pc/run.h"
#include "front/pc/run_end.h"
#include "front/pc/run_world.h"
#include "pc/emu/write_all.h"
#include "front/services/message_lines.h"
#include "front/services/say.h"
#include "host/terminal/colour_handoff.h"
#include "host/terminal/grow.h"
#include "host/terminal/handoff.h"
#include "host/terminal/command_line_host.h"
#include "host/terminal/host.h"
#include "host/terminal/input.h"
#include "host/terminal/machine_store.h"
#include "host/terminal/options.h"
#include "host/terminal/screen.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminfo.h"
#include "host/terminal/theme_export.h"
#include "host/terminal/tty.h"
#include "host/terminal/view.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

namespace {

constexpr int kStatusNoTerminal = 1;
constexpr int kStatusBadOption = 2;
constexpr int kStatusNoMachine = 2;  // the machine file cannot be used: as a bad option, nothing done

// Every message of this host goes out here: escaped, and wrapped to fit.
void say(const std::string& message) { front::say(STDERR_FILENO, message); }

const std::string kRecordNotKept = "pigmento: this terminal's own colours were not kept: ";

// Whether the directory at `path` has been removed (it is still open as the
// current directory, with no name left).
bool directory_deleted(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink == 0;
}

const char* term_name() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// no-color.org: set and not empty, the host's own output has no colours
// (the program's colours, which the user asked for, still go out).
bool no_colour() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

bool dumb_terminal() {
  const char* term = term_name();
  return *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// As COLORTERM and the terminal's terminfo entry say: true colour where
// either says so, 256 colours where the entry has them, else 16 (the
// Linux console's own way). A terminal without an entry is taken to have 256.
ColourDepth colour_depth() {
  const char* ct = std::getenv("COLORTERM");
  if (ct != nullptr && (std::strstr(ct, "truecolor") != nullptr || std::strstr(ct, "24bit") != nullptr))
    return ColourDepth::kTrueColour;
  const std::optional<TerminfoColours> entry = terminfo_colours(term_name());
  if (!entry) return ColourDepth::k256;
  if (entry->true_colour) return ColourDepth::kTrueColour;
  if (entry->colours >= 256) return ColourDepth::k256;
  return palette_protocol_for(term_name()) == PaletteProtocol::kLinux ? ColourDepth::kConsole16 : ColourDepth::k16;
}

uint32_t time_of_day_hundredths() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local;
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + ts.tv_nsec / 10000000);
}

std::string current_directory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// The visible rows of text memory, for telling which the run wrote.
std::vector<uint8_t> visible_rows(const emu::Machine& machine) {
  const auto a = machine.adapter();
  std::vector<uint8_t> rows;
  front::copy_text_cells(machine.text_memory(), a.shown_start_address, size_t(a.rows) * kScreenColumns, rows);
  return rows;
}

// The rows the user must see on the terminal, as [first, last]; first > last: none.
// Command-line mode: rows with text that the run changed. Interactive mode:
// rows with text on the final screen (the closing notice).
std::pair<int, int> rows_to_show(const emu::Machine& machine, const std::vector<uint8_t>* before) {
  const auto a = machine.adapter();
  RowsSource source{machine.text_memory(), a.shown_start_address, a.blink};
  std::vector<uint8_t> after = visible_rows(machine);
  int first = a.rows, last = -1;
  for (int row = 0; row < a.rows; ++row) {
    size_t at = size_t(row) * kScreenColumns * 2;
    bool changed = before == nullptr || before->size() < at + kScreenColumns * 2 ||
                   std::memcmp(before->data() + at, after.data() + at, kScreenColumns * 2) != 0;
    if (changed && row_has_text(source, row)) {
      if (first > row) first = row;
      last = row;
    }
  }
  return {first, last};
}

// The colour hand-off for this terminal: `changed` colours, and the
// default colours when `defaults` says the console's colours moved.
HandoffRequest colour_request(const emu::Machine& machine, const AdapterColours& before, uint8_t attribute,
                              bool defaults, bool all, HandoffRequest::Vga vga) {
  HandoffRequest request;
  request.protocol = palette_protocol_for(term_name());
  request.colours = adapter_colours(machine.adapter().palette, machine.dac());
  for (int i = 0; i < 16; ++i) request.changed[i] = all || request.colours.colour[i] != before.colour[i];
  request.defaults = defaults;
  request.pair = console_pair(attribute, machine.adapter().blink);
  request.shell = console_colours(attribute, machine.adapter().blink);
  request.vga = vga;
  request.own_defaults = own_defaults_said(term_name(), std::getenv("COLORFGBG"));
  return request;
}

// --reapply: the colours the PC keeps, to this terminal, and nothing else.
int reapply(const Options& options) {
  if (isatty(STDOUT_FILENO) != 1) return 0;
  const std::string path = options.machine_file ? *options.machine_file : default_machine_path();
  LoadedMachine loaded = load_machine(path, {}, LoadFor::Reapply);
  if (!loaded.refusal.empty()) {
    say(loaded.refusal);
    return kStatusNoMachine;
  }
  const emu::Machine machine(loaded.config);
  const HandoffRequest::Vga vga = options.vga_colours ? HandoffRequest::Vga::kOn : HandoffRequest::Vga::kAsKept;
  const HandedOver handed =
      hand_over_colours(STDOUT_FILENO, colour_request(machine, {}, loaded.config.attribute, true, true, vga));
  if (!handed.warning.empty()) say(handed.warning);
  if (!handed.not_kept.empty()) say(kRecordNotKept + handed.not_kept);
  return 0;
}

// What this run is asked and where it runs.
struct Setting {
  std::string tail;  // the DOS command tail
  bool interactive = false;  // no parameters: the colour chart
  bool stdout_tty = false, stdin_tty = false, stderr_tty = false;
  bool dumb = false;  // a terminal with no cursor addressing (no ANSI driver)
  bool grow = false;  // --grow: ask the terminal for 80 x 50 for the chart
  bool vga_colours = false;  // --vga-colours
};

// What the emulated PC held before the run, for telling what the run changed.
struct Before {
  std::vector<uint8_t> screen;
  AdapterColours colours;
  uint8_t attribute = 0x07;
};

// The options that are answered without a run: errors, help, version,
// --reapply; none: a run follows.
std::optional<int> answer_at_once(const Options& options) {
  if (!options.error.empty()) {
    say("pigmento: " + options.error);
    return kStatusBadOption;
  }
  if (options.help) {
    emu::write_all(STDOUT_FILENO, help_text());
    return 0;
  }
  if (options.version) {
    emu::write_all(STDOUT_FILENO, version_text());
    return 0;
  }
  if (options.reapply) return reapply(options);
  if (options.export_format) return export_theme(options);
  return std::nullopt;
}

// The colour chart needs a real terminal of 80 x 23 at least (one shorter
// than the screen shows a view of it); refused before anything is touched.
// The status of the refusal, or none.
std::optional<int> refuse_the_chart_here(const Setting& setting) {
  if (!setting.stdin_tty || !setting.stdout_tty) {
    say("pigmento: the colour chart needs a terminal (standard input and output); "
        "give parameters to run without one (see pigmento --help)");
    return kStatusNoTerminal;
  }
  if (setting.dumb) {
    say("pigmento: this terminal (TERM=" + std::string(term_name()) + ") cannot show the colour chart");
    return kStatusNoTerminal;
  }
  TerminalSession probe(STDIN_FILENO, STDOUT_FILENO);
  int columns = 0, rows = 0;
  probe.size(&columns, &rows);
  if (!view_fits(columns, rows)) {
    // In lines that fit this terminal, since it is narrow.
    const std::string text = too_small_text(columns, rows, std::getenv("TMUX") != nullptr, "pigmento: ") +
                             ", or give parameters to run without the chart (see pigmento --help)";
    for (const std::string& line : front::wrap_text(text, columns > 0 ? columns : kViewMinColumns)) say(line);
    return kStatusNoTerminal;
  }
  return std::nullopt;
}

// The machine kept between runs, from `path`; the status of a refusal, or none.
std::optional<int> load_kept_machine(const Options& options, const std::string& path, LoadFor use,
                                     LoadedMachine* loaded) {
  if (!options.machine_file && path.empty()) {
    say("pigmento: there is no home folder to keep the machine in; set HOME or XDG_STATE_HOME, "
        "or give --machine FILE");
    return kStatusNoMachine;
  }
  *loaded = load_machine(path, {}, use);
  if (!loaded->refusal.empty()) {
    say(loaded->refusal);
    return kStatusNoMachine;
  }
  if (!loaded->warning.empty()) say(loaded->warning);
  return std::nullopt;
}

// This run's facts about the world around the PC: the files land where the
// user is, the clock says the time, the console is this terminal.
emu::MachineConfig config_for_this_run(const emu::MachineConfig& kept, const Setting& setting) {
  emu::MachineConfig config = front::config_for_run(
      kept, {current_directory(), time_of_day_hundredths(),
             setting.stdout_tty ? emu::MachineConfig::Stdout::Console : emu::MachineConfig::Stdout::Redirected});
  config.ansi = !(setting.stdout_tty && setting.dumb);
  // The prompt's line: the program's start-up colours come from the cell
  // above the cursor, which holds the colours the shell writes with.
  config.cells.clear();
  config.cursor_column = 1;
  config.cursor_row = 2;
  return config;
}

struct Ran {
  front::RunOutcome outcome;
  ProgramOutput output;
};

// The program on the machine: on the colour chart, the terminal taken for
// the run and given back; on a command line, with no screen.
Ran run_the_program(emu::Machine& machine, const Setting& setting, bool ansi) {
  if (!setting.interactive) {
    CommandLineHost host(ansi);  // without an ANSI driver the emulated screen shows the output
    return {front::run_program(machine, host), host.output()};
  }
  // The chart draws each colour as the terminal shows it after the run:
  // asked before the terminal is taken, which ends the answers' wait.
  const ChartLook look = look_for_the_chart(STDOUT_FILENO, palette_protocol_for(term_name()), setting.vga_colours,
                                            own_defaults_said(term_name(), std::getenv("COLORFGBG")));
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  InputDecoder decoder(term_name());
  session.take();
  // Asked once the run has the terminal: from the foreground, like every
  // other write to it. The host reads the size it then has.
  const Growth growth = setting.grow && session.taken() ? grow_terminal(session) : Growth{};
  // The Linux console has no window title (and would show the sequence).
  const bool has_title = palette_protocol_for(term_name()) == PaletteProtocol::kXterm;
  const ColourDepth depth = colour_depth();
  // A terminal of 16 colours (the Linux console) shows the chart in a
  // palette of its own, put back however the run ends.
  if (sixteen_colours(depth) && look.palette != PaletteProtocol::kNone)
    session.give_back_also(palette_as_kept(STDOUT_FILENO, look.palette, look.theme));
  TerminalHost host(machine, session, decoder, depth, has_title, look);
  Ran ran{front::run_program(machine, host), host.output()};
  const bool signalled = ran.outcome.end == front::RunOutcome::End::kSignal;
  if (session.taken() && !signalled) give_size_back(session, growth);
  session.give_back();
  if (growth.ignored && !signalled) say(growth_ignored_text());
  return ran;
}

// A run the program did not end itself: the status, after what is said
// (a signal ends the process by it, with nothing saved); none: it ended.
std::optional<int> status_of_an_unended_run(const front::RunOutcome& outcome) {
  if (outcome.end == front::RunOutcome::End::kSignal) TerminalSession::die_by(outcome.signal);
  const std::optional<std::string> message = front::unended_message(outcome);
  if (!message) return std::nullopt;
  say("pigmento: " + *message);
  return kStatusNoTerminal;
}

// The ANSI attribute the shell writes with after the run, and whether the
// console's default colours moved.
struct ShellColours {
  uint8_t attribute = 0x07;
  bool defaults_moved = false;
  bool defaults_given_back = false;  // a 'T' reset gave the terminal's own defaults back
};

ShellColours shell_colours_after(const emu::Machine& machine, const Setting& setting, const ProgramOutput& output,
                                 const Before& before) {
  const std::string& out = output.bytes();
  const bool reached_terminal = setting.stdout_tty && !setting.dumb;  // through the ANSI driver
  ShellColours after;
  after.attribute = reached_terminal ? track_sgr(before.attribute, out) : before.attribute;
  // A 'T' reset after the last colours handed over (it leaves default-palette
  // loading on) gives the terminal's own default colours back: the shell
  // writes in them, as in light grey on black.
  const std::optional<size_t> reset_at = output.default_palette_loaded_at();
  const bool defaults_given_back = reached_terminal && reset_at && machine.adapter().palette_loading &&
                                   !hands_over_colours(std::string_view(out).substr(*reset_at));
  after.defaults_given_back = defaults_given_back;
  if (defaults_given_back) after.attribute = 0x07;
  after.defaults_moved = reached_terminal && (hands_over_colours(out) || defaults_given_back);
  return after;
}

// What the program wrote on its screen, to standard error; on a command
// line, with what the host can say of how the run ended (`drive_c`: the
// host directory that is drive C:).
void show_the_rows_it_wrote(const emu::Machine& machine, const Setting& setting, const Before& before,
                            uint8_t attribute_after, int status, const std::string& drive_c) {
  auto [first, last] = rows_to_show(machine, setting.interactive ? nullptr : &before.screen);
  if (first > last) return;
  const auto a = machine.adapter();
  const bool colour = setting.stderr_tty && !setting.dumb && !no_colour();
  RowsSource source{machine.text_memory(), a.shown_start_address, a.blink};
  std::string text = screen_rows_text(source, first, last, colour);
  if (colour) text += sgr_for_attribute(attribute_after);  // the shell's colours again
  emu::write_all(STDERR_FILENO, text);
  if (setting.interactive) return;
  const front::DriveC drive{front::DriveC::Kind::kDirectory, drive_c, directory_deleted(drive_c)};
  const front::EndedRun end{status, screen_rows_text(source, first, last, false), setting.tail,
                            machine.last_dos_failure(), drive};
  for (const std::string& line : front::ended_messages(end)) say("pigmento: " + line);
}

// The PC as the run leaves it, for the next run; the screen is the
// terminal's, in the colours the shell now writes with. What could not be
// kept (the machine, or `record_not_kept`: the terminal's record) is said
// in one line. -> the run's status: the program's, or kStatusNoMachine
// when it ended well but something could not be kept.
int keep_for_the_next_run(const emu::Machine& machine, const std::string& path, LoadedMachine& loaded,
                          uint8_t attribute_after, int status, const std::string& record_not_kept) {
  emu::MachineConfig next = machine.snapshot(emu::Machine::Text::LeftOut);
  next.cells.clear();
  next.attribute = attribute_after;
  next.cursor_column = 1;
  next.cursor_row = 2;
  next.stdout_mode = emu::MachineConfig::Stdout::Console;
  next.ansi = true;
  next.disk = ".";
  next.directory.clear();
  const SaveOutcome saved = save_machine(path, loaded, next);
  if (!saved.notice.empty()) say(saved.notice);
  if (saved.saved && record_not_kept.empty()) return status;
  if (!saved.saved)
    say("pigmento: the machine was not saved: " + saved.error +
        (record_not_kept.empty() ? "" : "; nor were this terminal's own colours"));
  else
    say(kRecordNotKept + record_not_kept);
  return status != 0 ? status : kStatusNoMachine;
}

}  // namespace

int run_terminal(int argc, char** argv) {
  // Standard output closed early (`pigmento BO | true`) loses the output,
  // not the run: what was asked is still applied and kept.
  std::signal(SIGPIPE, SIG_IGN);
  const Options options = parse_options(argc, argv);
  if (const std::optional<int> status = answer_at_once(options)) return *status;

  Setting setting;
  front::CommandTail command = front::command_tail(options.parameters);
  if (command.refused()) {
    say("pigmento: " + command.error);
    return front::kRefusedTailStatus;
  }
  setting.tail = std::move(command.bytes);
  setting.interactive = !front::tail_has_parameters(setting.tail);
  setting.stdout_tty = isatty(STDOUT_FILENO) == 1;
  setting.stdin_tty = isatty(STDIN_FILENO) == 1;
  setting.stderr_tty = isatty(STDERR_FILENO) == 1;
  setting.dumb = dumb_terminal();
  setting.grow = options.grow;
  setting.vga_colours = options.vga_colours;
  if (setting.interactive)
    if (const std::optional<int> status = refuse_the_chart_here(setting)) return *status;

  const std::string path = options.machine_file ? *options.machine_file : default_machine_path();
  LoadedMachine loaded;
  if (const std::optional<int> status = load_kept_machine(options, path, setting.interactive ? LoadFor::Chart : LoadFor::CommandLine, &loaded)) return *status;
  const emu::MachineConfig config = config_for_this_run(loaded.config, setting);
  emu::Machine machine(config);
  machine.set_command_tail(setting.tail);
  const Before before{visible_rows(machine), adapter_colours(machine.adapter().palette, machine.dac()),
                      config.attribute};

  const Ran ran = run_the_program(machine, setting, config.ansi);
  if (const std::optional<int> status = status_of_an_unended_run(ran.outcome)) return *status;

  // What the user sees, in order: the program's standard output, the rows
  // it wrote on its screen, its colours, and last the terminal's palette.
  if (setting.interactive) emu::write_all(STDOUT_FILENO, ran.output.bytes());
  const ShellColours after = shell_colours_after(machine, setting, ran.output, before);
  show_the_rows_it_wrote(machine, setting, before, after.attribute, ran.outcome.exit_status, config.disk);
  std::string record_not_kept;
  if (setting.stdout_tty) {
    const HandedOver handed = hand_over_colours(
        STDOUT_FILENO, colour_request(machine, before.colours, after.attribute, after.defaults_moved, false,
                                      options.vga_colours         ? HandoffRequest::Vga::kOn
                                      : after.defaults_given_back ? HandoffRequest::Vga::kOff
                                                                  : HandoffRequest::Vga::kAsKept));
    if (!handed.warning.empty()) say(handed.warning);
    record_not_kept = handed.not_kept;
  }
  return keep_for_the_next_run(machine, path, loaded, after.attribute, ran.outcome.exit_status, record_not_kept);
}

}  // namespace pigmento::terminal
