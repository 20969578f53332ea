// The mouse module on the emulated PC: driver detection, both click-zone
// tables as parsed from their texts, and the poll's three outcomes (zone key,
// chart selection, nothing).
#include <map>

#include "app/editor/editor.h"
#include "app/mouse/mouse.h"
#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

// Driver units of the top-left corner of a 1-based text cell.
uint16_t x_of(int column) { return uint16_t((column - 1) * 8); }
uint16_t y_of(int row) { return uint16_t((row - 1) * 8); }

class MouseTest : public ConsoleTest {
 protected:
  // The interactive screen's mode with the zones built, as start-up leaves it.
  void start(bool mouse = true) {
    emu::MachineConfig config;
    config.mouse = mouse;
    boot(config);
    set_text_mode(259);
    build_click_zones();
  }

  // One poll with the pointer at a cell and `buttons` held.
  uint16_t poll_at(int column, int row, uint16_t buttons, uint16_t pending = 0xEEEE) {
    machine().set_pointer(x_of(column), y_of(row), buttons);
    poll_mouse(pending);
    return pending;
  }
};

// The zones as the screen lays them out: the key code of each zone, for the
// left and the right button, written out here independently of the texts.
struct ExpectedZone {
  int row, first, last;
  uint16_t left, right;
};

std::vector<ExpectedZone> expected_zones() {
  std::vector<ExpectedZone> z = {
      {26, 67, 74, 0x0051, 0x0049}, {26, 75, 79, 0x0013, 0x0013},
      {32, 13, 13, 0x004B, 0x004B}, {32, 14, 14, 0x004D, 0x004D},
      {32, 15, 15, 0x0048, 0x0048}, {32, 16, 16, 0x0050, 0x0050},
      {32, 18, 21, 0x0047, 0x0047}, {32, 23, 25, 0x004F, 0x004F},
      {33, 5, 19, 0x0D00, 0x0D00},  {33, 30, 40, 0x7700, 0x7700},
      {34, 5, 10, 0x0013, 0x0013},  {34, 13, 16, 0x0049, 0x0049},
      {34, 18, 21, 0x0051, 0x0051}, {34, 23, 27, 0x0013, 0x0013},
      {35, 4, 50, 0x0019, 0x0019},  {36, 7, 17, 0x001F, 0x001F},
      {36, 20, 31, 0x0014, 0x0014}, {37, 6, 17, 0x0030, 0x0030},
      {38, 5, 15, 0x1B00, 0x1B00},
  };
  const char letters[] = "QWERTYUIASDFGHJK";
  for (int k = 0; k < 16; ++k) {
    z.push_back({28, 17 + 4 * k, 19 + 4 * k, 0x0019, 0x0019});
    const uint16_t letter = uint16_t(letters[k]);
    z.push_back({29, 17 + 4 * k, 19 + 4 * k, uint16_t(letter << 8), uint16_t((letter - 64) << 8)});
  }
  return z;
}

uint16_t expected_key(int column, int row, bool left) {
  for (const ExpectedZone& z : expected_zones())
    if (z.row == row && z.first <= column && column <= z.last) return left ? z.left : z.right;
  return 0;
}

TEST_F(MouseTest, BothTablesGiveEveryCellTheKeyOfTheZoneLaidOutThere) {
  start();
  ASSERT_EQ(app_state.mouse_present, 1);
  for (int button = 1; button <= 2; ++button) {
    const ClickZoneTable& zones = button == 1 ? app_state.left_zones : app_state.right_zones;
    const auto& counts = button == 1 ? app_state.left_zone_counts : app_state.right_zone_counts;
    for (int row = 1; row <= 50; ++row)
      for (int column = 1; column <= 80; ++column) {
        // Every driver position inside the cell maps to it.
        for (int dx : {0, 7}) {
          app_state.mouse_x = uint16_t(x_of(column) + dx);
          app_state.mouse_y = uint16_t(y_of(row) + 7 - dx);
          ASSERT_EQ(find_zone(zones, counts), expected_key(column, row, button == 1))
              << (button == 1 ? "left" : "right") << " button, column " << column << ", row " << row;
        }
      }
  }
  for (int k = 0; k < 50; ++k) EXPECT_EQ(app_state.left_zone_counts[k], app_state.right_zone_counts[k]);
  EXPECT_EQ(app_state.left_zone_counts[28 - 1], 16);
  EXPECT_EQ(app_state.left_zone_counts[32 - 1], 6);
}

TEST_F(MouseTest, FindZoneSeesNothingBelowTheScreenAndHonoursTheCount) {
  start();
  app_state.mouse_x = x_of(13);
  app_state.mouse_y = 400;  // row 51
  EXPECT_EQ(find_zone(app_state.left_zones, app_state.left_zone_counts), 0);
  app_state.mouse_y = 0xFFFF;
  EXPECT_EQ(find_zone(app_state.left_zones, app_state.left_zone_counts), 0);
  // Only as many zones as the row's count are scanned: with a count of 1 on
  // row 32, the Right arrow's zone (the second) is no longer there.
  uint16_t counts[ScreenRows];
  for (int k = 0; k < ScreenRows; ++k) counts[k] = app_state.left_zone_counts[k];
  counts[32 - 1] = 1;
  app_state.mouse_y = y_of(32);
  app_state.mouse_x = x_of(13);
  EXPECT_EQ(find_zone(app_state.left_zones, counts), 0x004B);
  app_state.mouse_x = x_of(14);
  EXPECT_EQ(find_zone(app_state.left_zones, counts), 0);
}

TEST_F(MouseTest, ParseZoneRowReadsEightDigitsAZoneAndOverlapsGoToTheFirst) {
  start();
  ClickZoneTable table;
  parse_zone_row(3, text("0A14003B0C0C4100"), table);
  EXPECT_EQ(table.rows[2][0].first_column, 10);
  EXPECT_EQ(table.rows[2][0].last_column, 20);
  EXPECT_EQ(table.rows[2][0].key_code, 0x003B);
  EXPECT_EQ(table.rows[2][1].first_column, 12);
  EXPECT_EQ(table.rows[2][1].key_code, 0x4100);
  uint16_t counts[ScreenRows] = {};
  counts[2] = 2;
  app_state.mouse_x = x_of(12);
  app_state.mouse_y = y_of(3);
  EXPECT_EQ(find_zone(table, counts), 0x003B) << "the earlier of two overlapping zones takes the click";
  // A row text longer than a row holds stops at the 19th zone.
  Text many;
  for (int k = 0; k < 25; ++k) many.append(text("01020041"));
  ClickZoneTable full;
  parse_zone_row(50, many, full);
  EXPECT_EQ(full.rows[49][18].key_code, 0x0041);
}

TEST_F(MouseTest, PollTurnsClicksIntoKeyCodesAsTheTablesSay) {
  start();
  struct Case {
    int column, row;
    uint16_t buttons;
    uint16_t key;
  } const cases[] = {
      {22, 29, 1, 0x5700},  // (168, 224): "W"
      {22, 29, 2, 0x1700},  // control code 23
      {18, 29, 1, 0x5100},  // (136, 224): "Q"
      {30, 33, 1, 0x7700},  // accept with blink
      {40, 33, 2, 0x7700},
      {67, 26, 1, 0x0051},  // border down
      {67, 26, 2, 0x0049},  // border up
      {5, 38, 1, 0x1B00},   // Esc
  };
  for (const Case& c : cases) {
    app_state.foreground = 7;
    app_state.background = 1;
    EXPECT_EQ(poll_at(c.column, c.row, c.buttons), c.key) << "column " << c.column << ", row " << c.row;
    EXPECT_EQ(app_state.mouse_buttons, c.buttons) << "the wait ends with the button noted";
    // The pixel position stays for the palette editor.
    EXPECT_EQ(app_state.mouse_x, x_of(c.column));
    EXPECT_EQ(app_state.mouse_y, y_of(c.row));
    EXPECT_EQ(app_state.foreground, 7);
    EXPECT_EQ(app_state.background, 1);
  }
  EXPECT_EQ(machine().adapter().palette[0], 0) << "a poll carries out no command itself";
}

TEST_F(MouseTest, ClickOutsideZonesAndChartEndsTheWaitWithNoKey) {
  start();
  struct Case {
    int column, row;
  } const cases[] = {{20, 28}, {65, 24}, {64, 25}, {29, 33}, {80, 50}};
  for (const Case& c : cases) {
    EXPECT_EQ(poll_at(c.column, c.row, 1), 0) << "column " << c.column << ", row " << c.row;
    EXPECT_EQ(app_state.mouse_buttons, 1);
    EXPECT_EQ(app_state.mouse_x, c.column) << "the position becomes the cell";
    EXPECT_EQ(app_state.mouse_y, c.row);
  }
}

TEST_F(MouseTest, ChartClickSelectsTheCellAndRedrawsTheMark) {
  start();
  draw_main_screen();
  app_state.foreground = 3;
  app_state.background = 2;
  draw_cell(3, 2, 128);
  EXPECT_EQ(poll_at(64, 24, 1), 0);
  EXPECT_EQ(app_state.foreground, 15);
  EXPECT_EQ(app_state.background, 7);
  EXPECT_EQ(app_state.prev_foreground, 3);
  EXPECT_EQ(app_state.prev_background, 2);
  EXPECT_EQ(app_state.mouse_buttons, 0) << "a chart click lets the wait go on";
  EXPECT_EQ(attr_at(61, 22), 0x80 | 0x7F) << "the new cell's frame carries the blink bit";
  EXPECT_EQ(attr_at(62, 23), 0x7F) << "its letters do not";
  EXPECT_EQ(attr_at(13, 7), 0x23) << "the old cell lost its mark";
  EXPECT_TRUE(machine().pointer_visible()) << "the pointer is shown again after the redraw";

  // Column 1, row 1 is the other corner; the right button selects too.
  EXPECT_EQ(poll_at(1, 1, 2), 0);
  EXPECT_EQ(app_state.foreground, 0);
  EXPECT_EQ(app_state.background, 0);
}

TEST_F(MouseTest, BothButtonsOrNoneAreIgnored) {
  start();
  app_state.foreground = 5;
  app_state.background = 5;
  for (uint16_t buttons : {0, 3, 4, 7}) {
    EXPECT_EQ(poll_at(22, 29, buttons, 0x1234), 0x1234) << "buttons " << buttons;
    EXPECT_EQ(app_state.mouse_buttons, 0);
    EXPECT_EQ(poll_at(10, 10, buttons, 0x1234), 0x1234);
    EXPECT_EQ(app_state.foreground, 5);
    EXPECT_EQ(app_state.background, 5);
  }
}

TEST_F(MouseTest, DriverFoundShowsThePointerAndPlacesIt) {
  start();
  EXPECT_EQ(app_state.mouse_reset_status, 0xFFFF);
  EXPECT_TRUE(machine().pointer_visible());
  place_pointer(232, 288);
  const PointerState p = read_pointer();
  EXPECT_EQ(p.x, 232);
  EXPECT_EQ(p.y, 288);
  hide_pointer();
  EXPECT_FALSE(machine().pointer_visible());
  show_pointer();
  EXPECT_TRUE(machine().pointer_visible());
}

TEST_F(MouseTest, WithoutADriverNothingIsBuiltAndPointerCallsAreHarmless) {
  start(false);
  EXPECT_EQ(app_state.mouse_present, 0);
  EXPECT_NE(app_state.mouse_reset_status, 0xFFFF);
  for (int k = 0; k < 50; ++k) EXPECT_EQ(app_state.left_zone_counts[k], 0);
  show_pointer();
  hide_pointer();
  place_pointer(232, 288);
  EXPECT_FALSE(machine().pointer_visible());
  const PointerState p = read_pointer();
  EXPECT_EQ(p.buttons, 0);
}

}  // namespace
}  // namespace apptest
