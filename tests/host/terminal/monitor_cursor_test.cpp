// The terminal's cursor is the one the CRT controller draws: from a machine,
// through the host's own reading of it, to the frame. In 16-line cells the
// BIOS moves a shape given for 8 lines down the cell (cursor emulation), so
// the BIOS data area's shape is not what the monitor shows.
#include <gtest/gtest.h>

#include <memory>

#include "host/terminal/presenter.h"
#include "pc/emu/machine.h"
#include "pc/pc.h"

namespace pigmento::terminal {
namespace {

struct Bound {
  explicit Bound(emu::Machine& m) { emu::bind_machine(&m); }
  ~Bound() { emu::bind_machine(nullptr); }
};

void set_cursor_shape(emu::Machine& machine, uint16_t shape) {
  Bound bound(machine);
  pc::Regs r;
  r.ax = 0x0100;  // INT 10h AH=01h: set cursor shape
  r.cx = shape;
  pc::interrupt(pc::Vector::Video, r);
}

TEST(MonitorCursor, TheFrameShowsTheShapeTheControllerHolds) {
  struct Case {
    int rows;
    int shape;  // set by the program; -1: the BIOS's own at boot
    bool visible;
    CursorStyle style;
    const char* rule;
  } const kCases[] = {
      {25, -1, true, CursorStyle::kBlinkingUnderline, "boot: 0607h is drawn as lines 13-14 of 16"},
      {25, 0x0607, true, CursorStyle::kBlinkingUnderline, "0607h in 16-line cells is lines 13-14"},
      {25, 0x0407, true, CursorStyle::kBlinkingUnderline, "0407h in 16-line cells is lines 11-14"},
      {25, 0x0007, true, CursorStyle::kBlinkingBlock, "0007h in 16-line cells is lines 0-14"},
      {25, 0x000D, true, CursorStyle::kBlinkingBlock, "a shape past line 7 is drawn as given"},
      {25, 0x2607, false, {}, "bit 5 of the start switches the cursor off"},
      {50, 0x0607, true, CursorStyle::kBlinkingUnderline, "8-line cells take the shape as it is"},
      {50, 0x0007, true, CursorStyle::kBlinkingBlock, "a whole 8-line cell"},
  };
  for (const Case& c : kCases) {
    emu::MachineConfig config;
    config.rows = c.rows;
    emu::Machine machine(config);
    if (c.shape >= 0) set_cursor_shape(machine, uint16_t(c.shape));
    const Frame frame = frame_of_machine(machine, 80, c.rows);
    EXPECT_EQ(frame.cursor.visible, c.visible) << c.rule;
    if (c.visible) {
      EXPECT_EQ(frame.cursor.style, c.style) << c.rule;
      EXPECT_EQ(frame.cursor.row, 1) << "the BIOS cursor's row 2, 0-based";
      EXPECT_EQ(frame.cursor.column, 0);
    }
  }
}

}  // namespace
}  // namespace pigmento::terminal
