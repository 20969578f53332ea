// The video adapter services on the emulated VGA.
#include "app/display/adapter.h"

#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

using AdapterTest = ConsoleTest;

TEST_F(AdapterTest, PaletteSetRoundTripsThroughTheAdapter) {
  PaletteSet set;
  for (int i = 0; i < 16; ++i) set[i] = uint8_t(63 - i);
  set[16] = 33;
  write_palette_set(set);
  const auto view = machine().adapter();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.palette[i], 63 - i);
  EXPECT_EQ(view.border, 33);
  PaletteSet back;
  read_palette_set(back);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(back[i], set[i]) << "register " << i;
  EXPECT_EQ(read_border(), 33);
}

TEST_F(AdapterTest, WriteBorderKeepsPaletteByte16ButNotTheBorderField) {
  app_state.border = 9;
  write_border(5);
  EXPECT_EQ(machine().adapter().border, 5);
  EXPECT_EQ(app_state.palette[16], 5);
  EXPECT_EQ(app_state.border, 9);
}

TEST_F(AdapterTest, BlinkSwitchAndItsState) {
  set_blink(0);
  EXPECT_FALSE(machine().adapter().blink);
  EXPECT_EQ(read_blink_state(), 0);
  set_blink(2);  // any non-zero value is "blink"
  EXPECT_TRUE(machine().adapter().blink);
  EXPECT_EQ(read_blink_state(), 1);
}

TEST_F(AdapterTest, ABiosWithoutStateInformationReadsAsBlink) {
  emu::MachineConfig config;
  config.state_info = false;
  config.blink = false;
  boot(config);
  EXPECT_EQ(read_blink_state(), 1);
}

TEST_F(AdapterTest, CursorShapeGoesToTheCrtController) {
  for (uint16_t shape : {CursorHidden, CursorBlock, CursorBottom}) {
    set_cursor_shape(shape);
    EXPECT_EQ(machine().adapter().cursor_shape, shape);
  }
}

TEST_F(AdapterTest, PaletteLoadingDecidesWhatAModeSetDoesToThePalette) {
  PaletteSet set;
  for (int i = 0; i < 16; ++i) set[i] = uint8_t(40 + i);
  write_palette_set(set);
  set_palette_loading(1);
  EXPECT_FALSE(machine().adapter().palette_loading);
  set_text_mode(3);
  EXPECT_EQ(machine().adapter().palette[0], 40) << "kept";
  set_palette_loading(0);
  EXPECT_TRUE(machine().adapter().palette_loading);
  set_text_mode(3);
  EXPECT_EQ(machine().adapter().palette[0], 0) << "the BIOS's default back";
  EXPECT_EQ(machine().adapter().palette[6], 20);
}

TEST_F(AdapterTest, ScreenRefreshSwitch) {
  set_screen_refresh(0);
  EXPECT_FALSE(machine().adapter().refresh);
  set_screen_refresh(1);
  EXPECT_TRUE(machine().adapter().refresh);
}

TEST_F(AdapterTest, DisplayStartSplitsIntoStartAddressAndPresetRowScan) {
  set_text_mode(259);  // 8 scan lines a row, 80 columns
  struct Case {
    uint16_t scan_lines;
    uint16_t start_address;
    uint8_t preset;
  } const cases[] = {{0, 0, 0}, {400, 4000, 0}, {13, 80, 5}, {399, 3920, 7}, {8, 80, 0}};
  for (const Case& c : cases) {
    const uint64_t frames = machine().frames();
    set_display_start(c.scan_lines);
    EXPECT_EQ(machine().adapter().start_address, c.start_address) << c.scan_lines;
    EXPECT_EQ(machine().adapter().preset_row_scan, c.preset) << c.scan_lines;
    EXPECT_GE(machine().frames() - frames, 1u) << "one call lasts about a frame";
    EXPECT_LE(machine().frames() - frames, 2u);
  }
}

TEST_F(AdapterTest, ScrollStepsShowOneStepAFrameEvenWhenTheWorkBetweenOutlastsTheRetrace) {
  // A slow CPU spends part of the frame between two steps: the retrace
  // (64 us) is long over when the next step comes, but its display has
  // 14 ms to go. That step must still show in the coming frame.
  set_text_mode(259);  // 8 scan lines a row
  set_display_start(400);
  const auto shows = [&](uint16_t scan_lines, uint64_t work) {
    const auto view = machine().adapter();
    EXPECT_EQ(view.shown_start_address, scan_lines / 8 * 80) << "after " << work << " us of work";
    EXPECT_EQ(view.shown_preset_row_scan, scan_lines % 8) << "after " << work << " us of work";
  };
  const uint64_t work_us[] = {0, 40, 63, 64, 1000, 7000, 14000, 10, 14200};
  uint16_t n = 400;
  for (uint64_t work : work_us) {
    const uint64_t frames = machine().frames();
    // The last step returned as its retrace began; its display begins 64 us on.
    machine().advance_to(machine().now_us() + work);
    if (work >= 64) shows(n, work);
    n = uint16_t(n - 3);
    step_display_start(n);
    EXPECT_EQ(machine().frames() - frames, 1u) << "a step after " << work << " us of work lost a frame";
  }
  machine().advance_to(machine().now_us() + 64);
  shows(n, 0);
}

TEST_F(AdapterTest, DisplayStartOnTheSixteenLineFont) {
  // 25 rows: 16 scan lines a row.
  set_display_start(40);
  EXPECT_EQ(machine().adapter().start_address, 160);
  EXPECT_EQ(machine().adapter().preset_row_scan, 8);
}

}  // namespace
}  // namespace apptest
