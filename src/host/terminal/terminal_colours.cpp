#include "host/terminal/terminal_colours.h"

#include <unistd.h>

#include "host/terminal/colour_query.h"
#include "host/terminal/terminal_record.h"
#include "host/terminal/tty.h"
#include "host/write_all.h"

namespace pigmento::terminal {

std::string hand_over_colours(int fd, const HandoffRequest& request) {
  const std::optional<std::string> path = terminal_record_path(fd);
  const std::string identity = terminal_identity(fd);
  const TerminalRecord before = path ? load_terminal_record(*path, identity) : TerminalRecord{};
  const std::string questions = question_bytes(handoff_questions(request, before));
  const ColourAnswers answers =
      questions.empty() ? ColourAnswers{} : parse_answers(ask_terminal(fd, questions, answers_complete, kAnswerTimeoutMs));
  const Handoff handoff = colour_handoff(request, before, answers);
  host::write_all(fd, handoff.bytes);
  std::string error;
  if (path && !(handoff.record == before) && !save_terminal_record(*path, handoff.record, &error, identity))
    return "pigmento: this terminal's own colours were not kept: " + error;
  return {};
}

}  // namespace pigmento::terminal
