// The change tracker both pixel and cell hosts follow: which cells a change
// of the adapter gives another look, and which changes redraw every cell.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "front/pc/monitor_changes.h"

namespace pigmento::front {
namespace {

// Takes a snapshot of a small text screen before and after one change and checks which cells are
// reported as looking different. Screen owns the memory its source points into, and a case alters
// that memory in place between the two snapshots. The comparison returns true with a list of
// cells, or false when a change such as a new border may affect them all. Each case gets a fresh
// Screen, so none depends on another.
struct Screen {
  std::vector<uint8_t> text = std::vector<uint8_t>(kTextMemoryBytes);
  uint8_t palette[16] = {};
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  MonitorSource source;
  Screen() {
    source.text_memory = text.data();
    source.palette = palette;
    source.dac = dac.data();
    source.rows = 25;
    for (uint32_t cell = 0; cell < 80 * 50; ++cell) put(cell, 'a', 0x07);
  }
  void put(uint32_t cell, uint8_t ch, uint8_t attr) {
    text[text_offset(cell)] = ch;
    text[text_offset(cell) + 1] = attr;
  }
};

struct Case {
  const char* what;
  std::function<void(Screen&, bool& blink_visible, int& host_field)> change;
  bool cells_known;           // false: every cell may look different
  std::vector<int> cells;     // the cells that can, when known
  // First row and number of rows. Reported cells count from the first shown row: with {1, 25},
  // cell 84 in memory is reported as 4.
  ShownRows shown = {0, 25};
  std::function<void(Screen&)> before = nullptr;  // the screen as it was
};

TEST(MonitorChanges, EachChangeGivesItsCellsOrEveryCellAnotherLook) {
  const std::vector<Case> cases = {
      {"nothing", [](Screen&, bool&, int&) {}, true, {}},
      {"a character and an attribute",
       [](Screen& s, bool&, int&) {
         s.put(81, 'b', 0x07);
         // Cell 1999 is the last of 25 rows, 80 * 25 - 1.
         s.put(1999, 'a', 0x1E);
       },
       true, {81, 1999}},
      {"a cell below the shown rows", [](Screen& s, bool&, int&) { s.put(25 * 80, 'b', 0x07); }, true, {}},
      {"the blink phase: only blinking cells",
       [](Screen& s, bool& phase, int&) {
         // Bit 7 of 87h makes the cell blink; the others keep 07h and must not be reported.
         s.put(5, 'a', 0x87);
         phase = false;
       },
       true, {5}},
      {"a blinking cell in the same phase", [](Screen& s, bool&, int&) { s.text[text_offset(6) + 1] = 0x87; },
       true, {6}},
      {"the blink switch", [](Screen& s, bool&, int&) { s.source.blink = false; }, false, {}},
      {"the pointer moves: its old and new cell",
       [](Screen& s, bool&, int&) {
         s.source.pointer_column = 3;
         s.source.pointer_row = 2;
       },
       true, {1 * 80 + 2, 2 * 80 + 3}},
      {"a palette register", [](Screen& s, bool&, int&) { s.palette[3] = 9; }, false, {}},
      {"the DAC", [](Screen& s, bool&, int&) { s.dac[700] = 1; }, false, {}},
      {"the border", [](Screen& s, bool&, int&) { s.source.border = 4; }, false, {}},
      {"the display start", [](Screen& s, bool&, int&) { s.source.start_address = 80; }, false, {}},
      {"the host's own field", [](Screen&, bool&, int& field) { field = 2; }, false, {}},
      {"rows shifted by one: counted from the first shown",
       [](Screen& s, bool&, int&) { s.put(80 + 4, 'b', 0x07); }, true, {4}, {1, 25}},
      {"cells at a row's ends and either side of an alike run",
       [](Screen& s, bool&, int&) {
         // Row 2 is cells 160 to 239 and 240 opens row 3, so a comparison that skips alike runs is
         // tried at both row ends and inside the row.
         for (int cell : {160, 163, 168, 239, 240}) s.put(uint32_t(cell), 'z', 0x07);
       },
       true, {160, 163, 168, 239, 240}},
      {"the blink phase: blinking cells that stayed as they were, none else",
       [](Screen&, bool& phase, int&) { phase = false; }, true, {9, 162, 1999}, {0, 25},
       [](Screen& s) {
         // Set before the first snapshot, so the text is equal in both and only the phase differs.
         for (int cell : {9, 162, 1999}) s.put(uint32_t(cell), 'a', 0x87);
       }},
      {"the pointer moves within an alike row",
       [](Screen& s, bool&, int&) { s.source.pointer_column = 6; }, true, {1 * 80 + 2, 1 * 80 + 6}},
  };
  for (const Case& c : cases) {
    Screen s;
    s.source.pointer_column = 2;
    s.source.pointer_row = 1;
    if (c.before) c.before(s);
    MonitorInputs before, after;
    // The 1 equals host_field's first value below, so the host's field differs only in the case
    // that changes it.
    take_monitor_inputs(s.source, true, c.shown, {1}, before);
    bool blink_visible = true;
    int host_field = 1;
    c.change(s, blink_visible, host_field);
    take_monitor_inputs(s.source, blink_visible, c.shown, {host_field}, after);
    std::vector<int> cells;
    EXPECT_EQ(changed_cells(before, after, &cells), c.cells_known) << c.what;
    if (c.cells_known) {
      EXPECT_EQ(cells, c.cells) << c.what;
    }
  }
}

}  // namespace
}  // namespace pigmento::front
