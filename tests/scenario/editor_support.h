// Helpers for the interactive editor's scenario tests: scripts, the chart's
// selected cell, adapter and sound from the headless report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/headless_runner.h"

namespace editor_test {

using pigmento::test::HeadlessRequest;
using pigmento::test::HeadlessRun;

constexpr int ClickHz = 1133;

// Events separated by ';' become one script line each.
inline std::string script(const std::string& events) {
  std::string out;
  size_t start = 0;
  while (start <= events.size()) {
    size_t end = events.find(';', start);
    if (end == std::string::npos) end = events.size();
    std::string line = events.substr(start, end - start);
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    if (!line.empty()) out += line + "\n";
    start = end + 1;
  }
  return out;
}

// Runs the interactive mode with the events on a machine (JSON object).
inline HeadlessRun run_events(const std::string& events,
                              nlohmann::json machine = nlohmann::json::object(),
                              std::vector<std::pair<std::string, std::string>> files = {}) {
  HeadlessRequest request;
  request.script = script(events);
  if (!machine.empty()) request.machine = machine;
  request.files = std::move(files);
  return pigmento::test::run_headless(request);
}

// The cell (f, b) whose frame carries the blink bit; (-1, -1) when none, or
// when more than one does (always exactly one is marked).
inline std::pair<int, int> selected_cell(const HeadlessRun& run) {
  std::pair<int, int> found{-1, -1};
  int marks = 0;
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f)
      if (run.attribute(4 * f + 1, 3 * b + 1) & 0x80) {
        found = {f, b};
        ++marks;
      }
  return marks == 1 ? found : std::pair<int, int>{-1, -1};
}

inline const nlohmann::json& adapter(const HeadlessRun& run) { return run.report.at("adapter"); }

inline std::vector<int> palette(const HeadlessRun& run) {
  return adapter(run).at("palette").get<std::vector<int>>();
}

// Code page 437 bytes of row `row` from `column` for `count` columns.
inline std::string cells(const HeadlessRun& run, int column, int row, int count) {
  return run.cp437_row(row).substr(size_t(column - 1), size_t(count));
}

// Tone frequencies in order.
inline std::vector<int> tones(const HeadlessRun& run) {
  std::vector<int> hz;
  for (const auto& tone : run.report.at("sound")) hz.push_back(tone.at(0).get<int>());
  return hz;
}

inline int count_clicks(const HeadlessRun& run) {
  int n = 0;
  for (int hz : tones(run)) n += hz == ClickHz;
  return n;
}
inline int count_buzz_tones(const HeadlessRun& run) {
  int n = 0;
  for (int hz : tones(run)) n += hz != ClickHz;
  return n;
}

// The report and the run as text, for failure messages.
inline std::string describe(const HeadlessRun& run) {
  std::string s = "exit " + std::to_string(run.exit_status) + ", end " + run.end() + "\n" + run.err;
  if (run.report.is_object() && run.report.contains("screen"))
    for (int r = 1; r <= int(run.report.at("screen").size()); ++r) s += run.screen_row(r) + "\n";
  return s;
}

// The default machine's start-up colours: the cell near the cursor (1, 2)
// holds attribute 7, light grey on black.
constexpr int StartForeground = 7;
constexpr int StartBackground = 0;
const std::vector<int> BiosPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace editor_test
