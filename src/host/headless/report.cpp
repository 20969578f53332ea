// The report: what the PC holds at the end of a run, as JSON.
#include <nlohmann/json.hpp>

#include "front/pc/monitor.h"
#include "front/pc/run_end.h"
#include "front/pc/text_rows.h"
#include "host/headless/session.h"
#include "pc/emu/cp437.h"
#include "pc/emu/machine_file.h"

namespace pigmento::headless {

namespace {

using Json = nlohmann::ordered_json;

constexpr uint32_t kOffscreenCell = 8000 / 2;  // the report's offset 8000
constexpr int kOffscreenRows = 50;

// Rows of text memory from cell `first` as characters and as attribute hex.
void text_rows(const std::vector<uint8_t>& text, uint32_t first, int rows, Json& chars, Json& attrs) {
  front::TextRows t = front::text_rows(text.data(), first, rows);
  chars = Json(std::move(t.characters));
  attrs = Json(std::move(t.attributes));
}

}  // namespace

nlohmann::ordered_json make_report(const RunResult& r) {
  Json report = Json::object();
  report["end"] = front::end_word(r.outcome.end);
  report["exit_status"] = r.outcome.program_ended() ? Json(r.outcome.exit_status) : Json(nullptr);
  report["time_ms"] = r.now_us / 1000;
  report["time_us"] = r.now_us;
  report["frames"] = r.frames;

  std::string out;
  for (uint8_t b : r.stdout_bytes) emu::append_utf8(out, char32_t(b));
  report["stdout"] = std::move(out);

  const emu::Machine::AdapterView& a = r.screen.adapter;
  Json palette = Json::array();
  for (uint8_t p : a.palette) palette.push_back(p);
  Json adapter = Json::object();
  adapter["palette"] = std::move(palette);
  adapter["border"] = a.border;
  adapter["blink"] = a.blink;
  adapter["palette_loading"] = a.palette_loading;
  adapter["mode"] = a.mode;
  adapter["rows"] = a.rows;
  adapter["refresh"] = a.refresh;
  adapter["start_address"] = a.start_address;
  adapter["preset_row_scan"] = a.preset_row_scan;
  // What the monitor shows: the CRTC takes the start address at a retrace
  // and the preset row scan when the display begins.
  adapter["shown_start_address"] = a.shown_start_address;
  adapter["shown_preset_row_scan"] = a.shown_preset_row_scan;
  adapter["cursor_shape"] = a.cursor_shape;
  adapter["char_height"] = a.char_height;
  report["adapter"] = std::move(adapter);

  report["cursor"] = {r.screen.cursor.first, r.screen.cursor.second};

  Json screen, attributes, offscreen, offscreen_attributes;
  text_rows(r.screen.text, 0, a.rows >= 1 && a.rows <= 50 ? a.rows : 25, screen, attributes);
  text_rows(r.screen.text, kOffscreenCell, kOffscreenRows, offscreen, offscreen_attributes);
  report["screen"] = std::move(screen);
  report["attributes"] = std::move(attributes);
  report["offscreen"] = std::move(offscreen);
  report["offscreen_attributes"] = std::move(offscreen_attributes);

  Json sound = Json::array();
  for (const emu::Tone& t : r.tones) sound.push_back({t.hz, (t.duration_us + 500) / 1000});
  report["sound"] = std::move(sound);

  report["machine"] = emu::machine_file_json(r.snapshot);
  return report;
}

}  // namespace pigmento::headless
