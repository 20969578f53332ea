#include "host/terminal/terminal_colours.h"

#include <unistd.h>

#include <chrono>

#include "host/terminal/colour_query.h"
#include "host/terminal/machine_store.h"
#include "host/terminal/terminal_record.h"
#include "host/terminal/tty.h"
#include "host/write_all.h"

namespace pigmento::terminal {

HandedOver hand_over_colours(int fd, const HandoffRequest& request) {
  // No home folder (a run given --machine goes on without one): the records
  // have nowhere to go, which is said once, here.
  const bool no_state_folder = default_state_folder().empty();
  const std::optional<std::string> path = no_state_folder ? std::nullopt : terminal_record_path(fd);
  const std::string identity = terminal_identity(fd);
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
    // byte back: ask_terminal returns at once where the terminal cannot be
    // asked (a background job, no controlling terminal), and otherwise only
    // at the bound (to the millisecond it waits in), so half of it tells
    // the two apart.
    silent = replies.empty() &&
             std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kAnswerTimeoutMs / 2);
    answers = parse_answers(replies);
  }
  Handoff handoff = colour_handoff(request, before, answers);
  handoff.record.silent = silent;
  host::write_all(fd, handoff.bytes);
  HandedOver result{loaded.warning, {}};
  if (no_state_folder && !(handoff.record == before))
    result.warning = "pigmento: there is no home folder, so this terminal's own colours are not kept between runs";
  else if (path && !(handoff.record == before))
    save_terminal_record(*path, handoff.record, &result.not_kept, identity);
  return result;
}

}  // namespace pigmento::terminal
