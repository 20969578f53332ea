#include "host/terminal/terminal_colours.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "front/services/message_lines.h"
#include "host/terminal/colour_query.h"
#include "host/terminal/machine_store.h"
#include "host/terminal/terminal_record.h"
#include "host/terminal/tty.h"
#include "host/terminal/view.h"
#include "pc/emu/write_all.h"

namespace pigmento::terminal {

namespace {

// Where a terminal's record is kept, and which terminal holds the device.
struct RecordPlace {
  std::optional<std::string> path;
  std::string identity;
};
RecordPlace record_place(int fd) {
  if (default_state_folder().empty()) return {std::nullopt, terminal_identity(fd)};
  return {terminal_record_path(fd), terminal_identity(fd)};
}

// Whether the terminal was asked and sent nothing back in the whole wait:
// ask_terminal returns at once where the terminal cannot be asked (a
// background job, no controlling terminal), and otherwise only at the
// bound (to the millisecond it waits in), so half of it tells the two apart.
bool answered_nothing(const std::string& replies, std::chrono::steady_clock::time_point start) {
  return replies.empty() &&
         std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kAnswerTimeoutMs / 2);
}

// The escape that sets a pair the user names, as the user types it.
constexpr std::string_view kSetPair = "printf '\\033]10;%s\\007\\033]11;%s\\007' white black";

// `text` in lines of 80 columns, then the escape on a line of its own.
std::string with_the_escape(const std::string& text) {
  std::string out;
  for (const std::string& line : front::wrap_text(text, front::kMessageColumns)) out += line + "\n";
  return out + "  " + std::string(kSetPair);
}

// What to tell the user of default colours the terminal never said: once
// a terminal (its record keeps that it was told) where a pair goes over
// them, at every reset that could only reset them. Empty: nothing.
std::string own_pair_note(Handoff& handoff, const TerminalRecord& before) {
  if (handoff.unknown_pair_reset)
    return with_the_escape(
        "pigmento: this terminal never said its own default colours, so they were only reset, which some "
        "terminals ignore; a new terminal has them, or this sets a pair you name:");
  if (!handoff.pair_over_unknown || before.unknown_pair_said) return {};
  handoff.record.unknown_pair_said = true;
  return with_the_escape(
      "pigmento: this terminal does not say its own default colours, so pigmento TT cannot give them back; "
      "a new terminal has them, or this sets a pair you name:");
}

}  // namespace

ColourAnswers console_colour_map(int fd) {
  ColourAnswers answers;
  unsigned char map[48];
  if (ioctl(fd, GIO_CMAP, map) != 0) return answers;
  for (int i = 0; i < 16; ++i) answers.colour[i] = Rgb{map[3 * i], map[3 * i + 1], map[3 * i + 2]};
  answers.foreground = answers.colour[7];
  answers.background = answers.colour[0];
  return answers;
}

std::string palette_as_kept(int fd, PaletteProtocol protocol, const TerminalTheme& theme) {
  const RecordPlace place = record_place(fd);
  const TerminalRecord record = place.path ? load_terminal_record(*place.path, place.identity).record : TerminalRecord{};
  const bool linux_console = protocol == PaletteProtocol::kLinux;
  std::string bytes(linux_console ? kLinuxResetPalette : "");
  for (int i = 0; i < 16; ++i) {
    if (record.colour[i].set)
      bytes += linux_console ? linux_set_colour(i, record.colour[i].shown) : osc_set_colour(i, record.colour[i].shown);
    else if (!linux_console)
      bytes += theme.colour[i] ? osc_set_colour(i, *theme.colour[i]) : osc_reset_colour(i);
  }
  return bytes;
}

ChartLook look_for_the_chart(int fd, PaletteProtocol protocol, bool vga, const OwnDefaults& said) {
  const RecordPlace place = record_place(fd);
  LoadedRecord loaded = place.path ? load_terminal_record(*place.path, place.identity) : LoadedRecord{};
  TerminalRecord& record = loaded.record;
  ChartLook look;
  look.vga = vga || record.vga;
  look.palette = protocol;
  ColourAnswers answers;
  if (protocol == PaletteProtocol::kLinux) {
    // Pigmento's colours are not in the map: every colour is the console's own.
    look.theme = terminal_theme({}, console_colour_map(fd));
    return look;
  }
  if (protocol == PaletteProtocol::kXterm && !record.silent) {
    ColourQuestions all;
    for (bool& colour : all.colour) colour = true;
    all.foreground = all.background = true;
    const auto start = std::chrono::steady_clock::now();
    const std::string replies = ask_terminal(fd, question_bytes(all), answers_complete, kAnswerTimeoutMs);
    answers = parse_answers(replies);
    if (answered_nothing(replies, start) && place.path) {
      // Not kept waiting for again, at the hand-off or later.
      record.silent = true;
      std::string error;
      save_terminal_record(*place.path, record, &error, place.identity);
    }
  }
  look.theme = terminal_theme(record, answers, said);
  return look;
}

HandedOver hand_over_colours(int fd, const HandoffRequest& request) {
  // No home folder (a run given --machine goes on without one): the records
  // have nowhere to go, which is said once, here.
  const bool no_state_folder = default_state_folder().empty();
  const RecordPlace place = record_place(fd);
  const std::optional<std::string>& path = place.path;
  const std::string& identity = place.identity;
  const LoadedRecord loaded = path ? load_terminal_record(*path, identity) : LoadedRecord{};
  const TerminalRecord& before = loaded.record;
  // A terminal that answered nothing before is not kept waiting for again.
  const std::string questions = before.silent ? std::string() : question_bytes(handoff_questions(request, before));
  bool silent = before.silent;
  ColourAnswers answers;
  if (!questions.empty()) {
    const auto start = std::chrono::steady_clock::now();
    const std::string replies = ask_terminal(fd, questions, answers_complete, kAnswerTimeoutMs);
    // Silent only where it was asked and the wait ran its course with not a
    // byte back.
    silent = answered_nothing(replies, start);
    answers = parse_answers(replies);
  }
  Handoff handoff = colour_handoff(request, before, answers);
  handoff.record.silent = silent;
  emu::write_all(fd, handoff.bytes);
  HandedOver result{loaded.warning, {}};
  const std::string pair_note = own_pair_note(handoff, before);
  if (!pair_note.empty()) result.warning += (result.warning.empty() ? "" : "\n") + pair_note;
  if (no_state_folder && !(handoff.record == before))
    result.warning += std::string(result.warning.empty() ? "" : "\n") +
                      "pigmento: there is no home folder, so this terminal's own colours are not kept between runs";
  else if (path && !(handoff.record == before))
    save_terminal_record(*path, handoff.record, &result.not_kept, identity);
  return result;
}

}  // namespace pigmento::terminal
