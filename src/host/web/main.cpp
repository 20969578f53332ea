// The web page's program: waits for the page to ask for a run, runs the
// program on an emulated PC made from the machine file the page keeps, and
// tells the page how the run ended. The page's events reach the running
// program through the exported functions below, called while it sleeps.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "front/pc/command_tail.h"
#include "front/services/machine_merge.h"
#include "front/pc/run.h"
#include "front/pc/run_world.h"
#include "front/pc/settings_line.h"
#include "front/pc/text_rows.h"
#include "host/web/keys.h"
#include "host/web/page.h"
#include "host/web/page_drive.h"
#include "host/web/page_input.h"
#include "host/web/run_summary.h"
#include "host/web/web_host.h"
#include "pc/emu/cp437.h"
#include "pc/emu/machine_file.h"

namespace pigmento::web {

namespace {

struct RunRequest {
  bool command_line = false;
  bool stepped = false;
  std::string machine;  // machine file text; empty: a freshly booted PC
  std::string parameters;
  int time_hundredths = -1;  // -1: the machine file's
};

PageInput g_input;
// The picture on the canvas, kept from run to run.
MonitorRaster g_raster;
std::optional<RunRequest> g_request;
WebHost* g_host = nullptr;
emu::Machine* g_machine = nullptr;

using Json = nlohmann::ordered_json;

// The colours the chart edits, as the adapter holds them: a chart whose
// adapter differs from the one it started with has changes that only
// accepting it keeps.
struct Colours {
  std::array<uint8_t, 16> palette{};
  uint8_t border = 0;
  bool blink = false;
  bool operator==(const Colours&) const = default;
};
Colours colours_of(const emu::Machine& machine) {
  const emu::Machine::AdapterView a = machine.adapter();
  Colours c;
  std::copy(a.palette, a.palette + 16, c.palette.begin());
  c.border = a.border;
  c.blink = a.blink;
  return c;
}
std::optional<Colours> g_chart_start;  // while a chart runs

// The chart's machine over the one the page keeps now, which another tab
// may have kept while the chart was open: setting by setting, as in a
// terminal (front/services/machine_merge.h). `loaded` is the text the run started
// from, `base` what it said.
emu::MachineConfig over_the_latest(const std::string& loaded, const emu::MachineConfig& base,
                                   const emu::MachineConfig& ours, std::string& notice) {
  const std::string now = page_kept_machine();
  if (now == loaded) return ours;
  emu::MachineConfig theirs;  // none kept now (Start afresh): a freshly booted PC's
  if (!now.empty()) {
    try {
      theirs = emu::parse_machine_file(now, "the kept machine");
    } catch (const emu::MachineFileError&) {
      return ours;  // one that cannot be read is replaced, as at the start
    }
  }
  const front::MergedMachine merged = front::merge_machines(base, theirs, ours);
  notice = front::merge_notice("the kept PC", merged);
  return merged.config;
}

// The kept machine the run starts from; a freshly booted PC's when it
// cannot be read, which the page then keeps aside.
emu::MachineConfig kept_machine(const std::string& text) {
  if (text.empty()) return {};
  try {
    return emu::parse_machine_file(text, "the kept machine");
  } catch (const emu::MachineFileError& e) {
    page_machine_refused(e.what());
    return {};
  }
}

// This run's facts about the world around the PC: every drive is the
// page's (page_drive.h, whatever `disk` says), the clock says the
// browser's time of day (a stepped run keeps the machine file's, as the
// headless host does).
emu::MachineConfig config_for_this_run(const emu::MachineConfig& kept, const RunRequest& request) {
  front::RunWorld world;
  if (request.time_hundredths >= 0) world.time_hundredths = uint32_t(request.time_hundredths);
  world.keep_empty_drives = false;
  return front::config_for_run(kept, world);
}

// The PC as a run the program ended leaves it, screen and all, which the
// page keeps for the next run (and the next visit), and the settings line
// that gives its colours again.
void keep_what_it_left(const RunRequest& request, const emu::MachineConfig& kept, const emu::Machine& machine,
                       Json& summary) {
  emu::MachineConfig next = machine.snapshot(emu::Machine::Text::Kept);
  next.disk = ".";
  if (!request.command_line) {
    std::string combined;
    next = over_the_latest(request.machine, kept, next, combined);
    if (!combined.empty()) summary["notice"] = combined;
  }
  summary["machine"] = emu::machine_file_json(next);
  summary["settings"] = front::settings_line(next, machine.console_attribute());
}

void run(const RunRequest& request) {
  const emu::MachineConfig kept = kept_machine(request.machine);
  // The field's text is the command line after the program's name, as one
  // word: the program splits it by its own rule.
  const front::CommandTail tail = front::command_tail({request.parameters});
  if (tail.refused()) {
    Json summary;
    summary["end"] = "refused";
    summary["messages"] = Json::array({tail.error});
    page_run_ended(summary.dump().c_str());
    return;
  }

  emu::Machine machine(config_for_this_run(kept, request));
  machine.set_command_tail(tail.bytes);
  WebHost host(request.command_line ? WebHost::Mode::CommandLine : WebHost::Mode::Chart,
               request.stepped ? WebHost::Clock::Stepped : WebHost::Clock::Browser, g_input, g_raster);
  g_host = &host;
  g_machine = &machine;
  if (!request.command_line) g_chart_start = colours_of(machine);
  const std::vector<uint8_t> cells_before = shown_cells(machine);
  const front::RunOutcome outcome = front::run_program(machine, host);
  host.finish(machine);
  Json summary = run_summary({outcome, machine, cells_before, tail.bytes, host.stdout_bytes()});
  if (outcome.program_ended()) keep_what_it_left(request, kept, machine, summary);
  g_host = nullptr;
  g_machine = nullptr;
  g_chart_start.reset();
  g_input.clear();
  page_run_ended(summary.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
}

void wake_program() {
  MAIN_THREAD_EM_ASM({
    if (Module.pigmento.wake) Module.pigmento.wake();
  });
}

}  // namespace

}  // namespace pigmento::web

using namespace pigmento;
using namespace pigmento::web;

extern "C" {

// A run of the program: the chart, or the command line with `parameters`
// (UTF-8). A run in progress is stopped first.
EMSCRIPTEN_KEEPALIVE void pigmento_run(int command_line, int stepped, const char* machine,
                                       const char* parameters, int time_hundredths) {
  g_request = RunRequest{command_line != 0, stepped != 0, machine, parameters, time_hundredths};
  if (g_host != nullptr) g_input.stop = true;
  wake_program();
}

// A key event of the page: KeyboardEvent.key and .code, and the modifiers
// held (front::Modifier bits); 0 when the PC has no keystroke for it.
EMSCRIPTEN_KEEPALIVE int pigmento_key_event(const char* key, const char* code, int modifiers) {
  const std::optional<front::PcKey> pc = pc_key_of_event(key, code, unsigned(modifiers));
  if (!pc) return 0;
  g_input.queue.add_key(*pc);
  wake_program();
  return 1;
}

// The scan line of text memory the picture starts at (the state's
// scan_line); 0 between runs.
EMSCRIPTEN_KEEPALIVE int pigmento_scan_line() {
  if (g_machine == nullptr) return 0;
  const emu::Machine::AdapterView a = g_machine->adapter();
  return int(a.shown_start_address / 80) * a.char_height + a.shown_preset_row_scan;
}

// The picture's size in pixels (JSON {"width", "height"}): the canvas's.
EMSCRIPTEN_KEEPALIVE const char* pigmento_geometry() {
  static std::string text;
  text = Json{{"width", kPictureWidth}, {"height", kPictureHeight}}.dump();
  return text.c_str();
}

// The mouse over the picture's pixel (x, y), fractions allowed; buttons
// bit 0 left, bit 1 right. The cell under it is the program's to work
// out: the page knows the picture, not the text on it.
EMSCRIPTEN_KEEPALIVE void pigmento_pointer_at(double x, double y, int buttons) {
  // A move only moves the last change, which the program reads at its own
  // pace: only a change of the buttons wakes it. Between runs there is no
  // program to read it.
  if (g_machine == nullptr) return;
  const Cell cell = cell_at(x, y, g_machine->adapter().rows);
  if (g_input.queue.add_pointer(cell.column, cell.row, uint16_t(buttons), g_machine->now_us())) wake_program();
}

// Whether a chart runs whose colours differ from those it started with
// (leaving the page now would lose them).
EMSCRIPTEN_KEEPALIVE int pigmento_chart_changed() {
  return g_machine != nullptr && g_chart_start && colours_of(*g_machine) != *g_chart_start ? 1 : 0;
}

// Stepped clock: keys are taken from virtual time `us` on.
EMSCRIPTEN_KEEPALIVE void pigmento_open_gate(double us) {
  if (g_host != nullptr) g_host->open_gate(uint64_t(us));
  wake_program();
}

// What the running PC holds, for the page and its tests (JSON).
EMSCRIPTEN_KEEPALIVE const char* pigmento_state() {
  static std::string text;
  Json s;
  s["running"] = g_machine != nullptr;
  if (g_machine != nullptr) {
    const emu::Machine& m = *g_machine;
    const emu::Machine::AdapterView a = m.adapter();
    s["now_us"] = m.now_us();
    s["frames"] = m.frames();
    s["blocked"] = g_host->blocked();
    s["keys_taken"] = g_host->keys_taken();
    s["last_key_us"] = g_host->last_key_us();
    s["given_up_us"] = g_host->given_up_us();
    // The scan line of text memory the picture starts at: the intro's
    // slide moves it one a frame.
    s["scan_line"] = uint64_t(a.shown_start_address / 80) * uint64_t(a.char_height) + a.shown_preset_row_scan;
    s["palette"] = std::vector<int>(a.palette, a.palette + 16);
    s["border"] = a.border;
    s["blink"] = a.blink;
    s["rows"] = a.rows;
    // The rows shown, as the headless report's screen and attributes.
    front::TextRows rows = front::text_rows(m.text_memory(), a.shown_start_address, a.rows);
    s["screen"] = std::move(rows.characters);
    s["attributes"] = std::move(rows.attributes);
  }
  text = s.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.c_str();
}

// Drive C:'s files as JSON: [{"name", "size", "read_only"}], in byte
// order of their names (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* pigmento_drive_list() {
  static std::string text;
  Json list = Json::array();
  for (const auto& [name, file] : page_drive().files())
    list.push_back({{"name", name}, {"size", file.bytes.size()}, {"read_only", file.read_only}});
  text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.c_str();
}

// The bytes of the file `name` (as many as the list says), valid until the
// drive next changes; null when there is no such file.
EMSCRIPTEN_KEEPALIVE const uint8_t* pigmento_drive_file(const char* name) {
  const auto& files = page_drive().files();
  const auto it = files.find(name);
  return it == files.end() ? nullptr : it->second.bytes.data();
}

// A file from the page's storage onto drive C:; 0 when the drive refuses
// it (no entry name, no room).
EMSCRIPTEN_KEEPALIVE int pigmento_drive_put(const char* name, const uint8_t* bytes, int size, int read_only) {
  return page_drive().put(name, std::vector<uint8_t>(bytes, bytes + size), read_only != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void pigmento_drive_clear() { page_drive().clear(); }

// The user deletes the file `name`; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int pigmento_drive_remove(const char* name) { return page_drive().remove(name) ? 1 : 0; }

// The name a file from outside named `outside` gets on drive C: (an 8.3
// name no file has, pc/emu/memory_drive.h); empty when none is left.
EMSCRIPTEN_KEEPALIVE const char* pigmento_drive_name_for(const char* outside) {
  static std::string name;
  name = page_drive().name_for(outside);
  return name.c_str();
}

}  // extern "C"

int main() {
  page_drive().on_change(page_drive_changed);
  MAIN_THREAD_EM_ASM({ Module.pigmento.ready(); });
  for (;;) {
    while (!g_request) page_sleep(-1);
    const RunRequest request = std::move(*g_request);
    g_request.reset();
    g_input.clear();
    run(request);
  }
}
