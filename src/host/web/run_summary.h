// What the page is told of a run that ended (page_run_ended's JSON): how
// it ended in the front end's words (front/pc/run_end.h), the lines beside the
// program's own report, its standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front/pc/run.h"
#include "pc/emu/machine.h"

namespace pigmento::web {

// The text cells the monitor shows (character, attribute), to tell which
// rows a run wrote.
std::vector<uint8_t> shown_cells(const emu::Machine& machine);

struct EndedPageRun {
  const front::RunOutcome& outcome;
  const emu::Machine& machine;
  const std::vector<uint8_t>& cells_before;  // shown_cells when the run began
  const std::string& tail;                   // the DOS command tail
  const std::string& stdout_bytes;           // code page 437
};

// {"end", "exit_status", "messages", "stdout", "time_ms"}.
nlohmann::ordered_json run_summary(const EndedPageRun& run);

}  // namespace pigmento::web
