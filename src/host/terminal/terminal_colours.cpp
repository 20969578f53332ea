#include "host/terminal/terminal_colours.h"

#include <unistd.h>

#include "host/terminal/colour_query.h"
#include "host/terminal/machine_store.h"
#include "host/terminal/terminal_record.h"
#include "host/terminal/tty.h"

namespace pigmento::terminal {

std::string hand_over_colours(int fd, const HandoffRequest& request) {
  // No home folder (a run given --machine goes on without one): the records
  // have nowhere to go, which is said once, here.
  const bool no_state_folder = default_state_folder().empty();
  const std::optional<std::string> path = no_state_folder ? std::nullopt : terminal_record_path(fd);
  const std::string identity = terminal_identity(fd);
  const TerminalRecord before = path ? load_terminal_record(*path, identity) : TerminalRecord{};
  const std::string questions = question_bytes(handoff_questions(request, before));
  const ColourAnswers answers =
      questions.empty() ? ColourAnswers{} : parse_answers(ask_terminal(fd, questions, answers_complete, kAnswerTimeoutMs));
  const Handoff handoff = colour_handoff(request, before, answers);
  TerminalSession(fd, fd).write_all(handoff.bytes);
  std::string error;
  if (no_state_folder && !(handoff.record == before))
    return "pigmento: there is no home folder, so this terminal's own colours are not kept between runs";
  if (path && !(handoff.record == before) && !save_terminal_record(*path, handoff.record, &error, identity))
    return "pigmento: this terminal's own colours were not kept: " + error;
  return {};
}

}  // namespace pigmento::terminal
