// Machine files in and out: a start-up from a configuration, and a snapshot
// that starts the next run from the PC as it is.
#include "emu_fixture.h"
#include <nlohmann/json.hpp>

#include "pc/emu/machine_file.h"

namespace emu_test {
namespace {

// Starts machines from a configuration that differs from the defaults in many fields, changes them
// through BIOS calls and memory writes, and checks that a snapshot carries the state into the next
// start. unusual_config() supplies the starting point for three of the tests; the last one looks
// at the fixture's default machine instead. A second start() stands for the next run, so whatever
// is to be compared has to be saved before it.
emu::MachineConfig unusual_config() {
  emu::MachineConfig c;
  c.rows = 50;
  const uint8_t palette[16] = {0, 9, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 1};
  std::copy(std::begin(palette), std::end(palette), c.palette.begin());
  c.border = 33;
  c.blink = false;
  c.palette_loading = false;
  c.cursor_column = 10;
  c.cursor_row = 40;
  c.attribute = 0x1E;
  // Each cell is column, row, attribute and character, counted from 1. A character of -1 sets the
  // attribute alone and leaves a blank; row 60 lies below the fifty visible rows.
  c.cells = {{1, 1, 0x4F, 'H'}, {80, 50, 0x70, -1}, {5, 60, 0x2A, 'Z'}};
  c.drive = 'D';
  c.directory = "TOOLS";
  c.time_hundredths = 100;
  return c;
}

TEST_F(MachineTest, StartsFromTheConfiguration) {
  start(unusual_config());
  const auto a = m().adapter();
  EXPECT_EQ(a.rows, 50);
  EXPECT_EQ(a.border, 33);
  EXPECT_EQ(a.palette[1], 9);
  EXPECT_FALSE(a.blink);
  EXPECT_FALSE(a.palette_loading);
  EXPECT_EQ(m().cursor(), std::make_pair(10, 40));
  EXPECT_EQ(char_at(1, 1), 'H');
  EXPECT_EQ(attr_at(1, 1), 0x4F);
  EXPECT_EQ(attr_at(2, 1), 0x1E);
  EXPECT_EQ(attr_at(80, 50), 0x70);
  EXPECT_EQ(char_at(80, 50), ' ');
  EXPECT_EQ(char_at(5, 60), 'Z') << "a cell behind the screen";
  // The configured attribute 1Eh fills the visible screen; text memory behind it keeps 07h.
  EXPECT_EQ(attr_at(6, 60), 0x07);
  pc::Regs r;
  r.ax = 0x0800;
  pc::interrupt(pc::Vector::Video, r);
  EXPECT_EQ(r.ah(), 0x1E) << "the attribute under the cursor";
  uint8_t state[64] = {};
  r = {};
  r.ax = 0x1B00;
  pc::interrupt(pc::Vector::Video, r, pc::Buffer{state, 64, pc::BufferReg::DI});
  EXPECT_EQ(state[0x2D] & 0x20, 0);
  // DOS counts drives from A = 0, so D is 3.
  EXPECT_EQ(dos(0x1900).al(), 3);
}

TEST_F(MachineTest, SnapshotStartsTheSameMachine) {
  start(unusual_config());
  // Change some of it the way a program would.
  pc::Regs r;
  r.ax = 0x1001;
  r.bx = 0x0700;
  pc::interrupt(pc::Vector::Video, r);
  pc::poke(pc::TextVideoSegment, 2, 'x');
  // Offset 9000 is cell 4500, which is column 21 of row 57: text off the screen must survive the
  // snapshot too.
  pc::poke(pc::TextVideoSegment, 9000, 'q');
  m().advance_to(3 * 1000000);
  const emu::MachineConfig snap = m().snapshot();
  EXPECT_EQ(snap.border, 7);
  // The clock started at 100 hundredths and three seconds add 300.
  EXPECT_EQ(snap.time_hundredths, 400u);
  EXPECT_EQ(snap.attribute, 0x1E);
  EXPECT_EQ(snap.drive, 'D');
  EXPECT_EQ(snap.directory, "TOOLS");

  // Text memory is copied here because start() below replaces the state that text_memory() shows.
  std::vector<uint8_t> before(m().text_memory(), m().text_memory() + 32768);
  const auto a = m().adapter();
  start(snap);
  const auto b = m().adapter();
  EXPECT_TRUE(std::equal(a.palette, a.palette + 16, b.palette));
  EXPECT_EQ(a.border, b.border);
  EXPECT_EQ(a.blink, b.blink);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.palette_loading, b.palette_loading);
  EXPECT_EQ(m().cursor(), std::make_pair(10, 40));
  const std::vector<uint8_t> after(m().text_memory(), m().text_memory() + 32768);
  EXPECT_EQ(before, after) << "all of text memory comes back";
}

TEST_F(MachineTest, SnapshotWithoutTextKeepsTheStartingScreenAndAllElse) {
  const emu::MachineConfig config = unusual_config();
  start(config);
  pc::Regs r;
  r.ax = 0x1001;
  r.bx = 0x0700;
  pc::interrupt(pc::Vector::Video, r);
  pc::poke(pc::TextVideoSegment, 2, 'x');
  m().advance_to(3 * 1000000);
  emu::MachineConfig whole = m().snapshot();
  const emu::MachineConfig without = m().snapshot(emu::Machine::Text::LeftOut);
  EXPECT_EQ(without.attribute, config.attribute);
  EXPECT_EQ(emu::machine_file_json(without)["cells"], emu::machine_file_json(config)["cells"]);
  // With the two text fields set back to the configuration's, any difference left in the JSON is a
  // setting that the snapshot without text lost, such as the border or the time.
  whole.attribute = config.attribute;
  whole.cells = config.cells;
  EXPECT_EQ(emu::machine_file_json(without), emu::machine_file_json(whole)) << "only the text is left out";
}

TEST_F(MachineTest, FreshMachineIsABootedVga) {
  const auto a = m().adapter();
  EXPECT_EQ(a.mode, 3);
  EXPECT_EQ(a.rows, 25);
  EXPECT_TRUE(a.blink);
  EXPECT_TRUE(a.refresh);
  EXPECT_TRUE(a.palette_loading);
  EXPECT_EQ(a.start_address, 0);
  EXPECT_EQ(m().cursor(), std::make_pair(1, 2));
  EXPECT_EQ(pc::peek(0x40, 0x49), 3);
  EXPECT_EQ(pc::peek_word(0x40, 0x4A), 80);
  EXPECT_EQ(pc::peek_word(0x40, 0x63), 0x3D4);
  EXPECT_EQ(pc::peek(0x40, 0x84), 24);
  EXPECT_EQ(pc::peek_word(0x40, 0x85), 16);
  EXPECT_EQ(m().frames(), 0u);
  EXPECT_EQ(m().exit_status(), -1);
  const emu::MachineConfig snap = m().snapshot();
  // Cells are stored as differences from a blank screen in the snapshot's attribute, so an
  // untouched screen yields none.
  EXPECT_TRUE(snap.cells.empty()) << "a blank screen needs no overrides";
}

}  // namespace
}  // namespace emu_test
