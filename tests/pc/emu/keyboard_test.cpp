// The keyboard BIOS: check and read, extended keys, Ctrl-Break, the host's
// hook for an empty buffer.
#include "emu_fixture.h"

namespace emu_test {
namespace {

// Runs the keyboard BIOS calls against the machine's key buffer. Keys go in as words, scan code
// high and character low; a check (AH=01h or 11h) leaves the first one in place and a read (AH=00h
// or 10h) takes it. When the buffer is empty the host is told and may type a key; with no host, a
// wait ends in RunStopped. What the program did just before decides whether a check counts as a
// repeated poll, so the order of calls matters here.
pc::Regs keyboard(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  pc::interrupt(pc::Vector::Keyboard, r);
  return r;
}

TEST_F(MachineTest, CheckLeavesTheKeyAndReadTakesIt) {
  RecordingHost host;
  m().set_host(&host);
  m().push_key(0x1E61);  // a
  m().push_key(0x4800);  // Up
  pc::Regs r = keyboard(0x0100);
  EXPECT_FALSE(r.zero());
  EXPECT_EQ(r.ax, 0x1E61);
  EXPECT_EQ(keyboard(0x0100).ax, 0x1E61) << "checking does not take the key";
  EXPECT_EQ(keyboard(0x0000).ax, 0x1E61);
  EXPECT_EQ(keyboard(0x0000).ax, 0x4800) << "an extended key: character 0, scan code 48h";
  r = keyboard(0x0100);
  EXPECT_TRUE(r.zero());
  EXPECT_EQ(host.empty_checks, 1);
  EXPECT_TRUE(m().keyboard_buffer_empty());
  // The host is a local of this test while the machine stays in the fixture, so it is detached
  // before it goes out of scope.
  m().set_host(nullptr);
}

TEST_F(MachineTest, StandardReadGivesGreyKeysAsClassicOnes) {
  m().push_key(0x48E0);  // grey Up on an enhanced keyboard
  EXPECT_EQ(keyboard(0x1100).ax, 0x48E0) << "the enhanced check shows E0h";
  // The standard calls turn a character byte of E0h into 0, so 48E0h reads as 4800h; the enhanced
  // calls give the word unchanged.
  EXPECT_EQ(keyboard(0x0100).ax, 0x4800);
  EXPECT_EQ(keyboard(0x0000).ax, 0x4800);
  m().push_key(0x48E0);
  EXPECT_EQ(keyboard(0x1000).ax, 0x48E0);
  m().push_key(0xE00D);  // keypad Enter: scan E0h, character 0Dh stays
  EXPECT_EQ(keyboard(0x0000).ax, 0xE00D);
}

TEST_F(MachineTest, CtrlBreakPutsAZeroWordAndSetsTheBreakFlag) {
  EXPECT_EQ(pc::peek(0x40, 0x71) & 0x80, 0);
  m().press_ctrl_break();
  EXPECT_NE(pc::peek(0x40, 0x71) & 0x80, 0);
  pc::Regs r = keyboard(0x0100);
  EXPECT_FALSE(r.zero()) << "the break word is a keystroke";
  EXPECT_EQ(r.ax, 0x0000);
  EXPECT_EQ(keyboard(0x0000).ax, 0x0000);
  EXPECT_TRUE(m().keyboard_buffer_empty());
}

TEST_F(MachineTest, ReadWaitsForTheHostToTypeAndTellsItWhenThePollRepeats) {
  RecordingHost host;
  int calls = 0;
  host.on_empty = [&calls](emu::Machine& mm) {
    // Two calls return with the buffer still empty, so the read has to keep asking; the third
    // types Enter and ends the wait.
    if (++calls == 3) mm.push_key(0x1C0D);
  };
  m().set_host(&host);
  EXPECT_EQ(keyboard(0x0000).ax, 0x1C0D);
  EXPECT_EQ(host.repeated, (std::vector<bool>{false, true, true}));
  EXPECT_GT(m().now_us(), 0u) << "time passes while the BIOS waits with nothing coming";

  host.repeated.clear();
  keyboard(0x0100);
  keyboard(0x0100);
  // A memory read between two checks is enough to make the next one count as a first check.
  pc::peek(0x40, 0x17);
  keyboard(0x0100);
  EXPECT_EQ(host.repeated, (std::vector<bool>{false, true, false}))
      << "a check right after an empty check is a poll; anything between ends it";
  m().set_host(nullptr);
}

TEST_F(MachineTest, WithoutAHostAWaitForAKeyStopsTheRun) {
  EXPECT_TRUE(keyboard(0x0100).zero()) << "one check finds the buffer empty";
  try {
    keyboard(0x0000);
    FAIL() << "the read returned";
  } catch (const emu::RunStopped& s) {
    EXPECT_EQ(s.reason, emu::RunStopped::Reason::Waiting);
  }
  // This ends the poll, so the next check may find the buffer empty without stopping the run.
  pc::peek(0x40, 0x17);
  EXPECT_TRUE(keyboard(0x0100).zero());
  EXPECT_THROW(keyboard(0x0100), emu::RunStopped) << "polling with nobody to type stops too";
}

TEST_F(MachineTest, ShiftFlagsComeFromTheBiosDataArea) {
  pc::poke(0x40, 0x17, 0x08);  // Alt
  EXPECT_EQ(keyboard(0x0200).al(), 0x08);
}

}  // namespace
}  // namespace emu_test
