#include "host/web/run_summary.h"

#include <cstring>

#include "front/pc/monitor.h"
#include "front/pc/run_end.h"
#include "host/web/page_drive.h"
#include "pc/emu/cp437.h"

namespace pigmento::web {

namespace {

using Json = nlohmann::ordered_json;

// Bytes (code page 437) as the report shows them: byte b as U+00bb.
std::string latin1_as_utf8(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) emu::append_utf8(out, b);
  return out;
}

// The rows that differ from `before`, as plain text a line each: the page
// keeps its screen from run to run, so what a run said is only there.
std::string rows_written(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  constexpr size_t kRowBytes = front::kScreenColumns * 2;
  std::string text;
  for (size_t at = 0; at + kRowBytes <= after.size(); at += kRowBytes) {
    if (at + kRowBytes <= before.size() && std::memcmp(&before[at], &after[at], kRowBytes) == 0) continue;
    for (size_t c = at; c < at + kRowBytes; c += 2) emu::append_utf8(text, emu::cp437_glyph(after[c]));
    text += '\n';
  }
  return text;
}

}  // namespace

std::vector<uint8_t> shown_cells(const emu::Machine& machine) {
  const emu::Machine::AdapterView a = machine.adapter();
  std::vector<uint8_t> cells;
  front::copy_text_cells(machine.text_memory(), a.shown_start_address, size_t(a.rows) * front::kScreenColumns, cells);
  return cells;
}

Json run_summary(const EndedPageRun& run) {
  const front::RunOutcome& outcome = run.outcome;
  Json summary;
  summary["end"] = front::end_word(outcome.end);
  summary["exit_status"] = outcome.program_ended() ? Json(outcome.exit_status) : Json(nullptr);
  Json messages = Json::array();
  if (const std::optional<std::string> unended = front::unended_message(outcome)) {
    messages.push_back(*unended);
  } else {
    front::DriveC drive;
    drive.kind = front::DriveC::Kind::kPage;
    drive.capacity = kDriveCapacity;
    const front::EndedRun ended{outcome.exit_status, rows_written(run.cells_before, shown_cells(run.machine)),
                                run.tail, run.machine.last_dos_failure(), drive};
    for (const std::string& line : front::ended_messages(ended)) messages.push_back(line);
  }
  summary["messages"] = std::move(messages);
  summary["stdout"] = latin1_as_utf8(run.stdout_bytes);
  summary["time_ms"] = run.machine.now_us() / 1000;
  return summary;
}

}  // namespace pigmento::web
