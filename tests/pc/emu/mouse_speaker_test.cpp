// The mouse driver and the speaker.
#include "emu_fixture.h"

namespace emu_test {
namespace {

// Drives the emulated PC as a program would, through the mouse interrupt and the timer and speaker
// ports, and checks what the machine reports back. mouse() returns the registers as the call left
// them, so a test can read the answer straight from it. The speaker test moves the clock itself
// with advance_to(), which makes tone starts and lengths exact microseconds.
pc::Regs mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc::interrupt(pc::Vector::Mouse, r);
  return r;
}

TEST_F(MachineTest, MouseResetReadAndPlace) {
  RecordingHost host;
  m().set_host(&host);
  pc::Regs r = mouse(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  EXPECT_FALSE(m().pointer_visible()) << "hidden after reset";
  mouse(1);
  EXPECT_TRUE(m().pointer_visible());
  mouse(1);
  mouse(2);
  EXPECT_FALSE(m().pointer_visible()) << "a show beyond visible does not count";
  mouse(1);
  mouse(4, 232, 288);  // column 30, row 37
  r = mouse(3);
  EXPECT_EQ(host.pointer_reads, 1) << "the host is asked before every read";
  EXPECT_EQ(r.cx, 232);
  EXPECT_EQ(r.dx, 192) << "25 rows: y stays within 0-199, on a cell boundary";
  m().set_pointer(235, 20, 1);
  r = mouse(3);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 232) << "positions fall on cell boundaries";
  EXPECT_EQ(r.dx, 16);
  // The host lives on this test's stack, so it is detached before it goes out of scope.
  m().set_host(nullptr);
}

TEST_F(MachineTest, MouseClampsToTheFiftyRowScreen) {
  pc::Regs r;
  r.ax = 0x1112;
  pc::interrupt(pc::Vector::Video, r);
  mouse(0);
  // Both coordinates clamp to the last cell: x to 79 * 8 = 632, y to 49 * 8 = 392. Further down,
  // uint16_t(-5) is FFFBh and must count as negative, giving 0 and not 632.
  mouse(4, 900, 900);
  r = mouse(3);
  EXPECT_EQ(r.cx, 632);
  EXPECT_EQ(r.dx, 392);
  mouse(4, uint16_t(-5), 8);
  EXPECT_EQ(mouse(3).cx, 0);
}

TEST_F(MachineTest, NoMouseDriverLeavesRegisters) {
  emu::MachineConfig c;
  c.mouse = false;
  start(c);
  EXPECT_EQ(mouse(0).ax, 0) << "reset without a driver: AX stays 0";
  EXPECT_FALSE(m().mouse_installed());
}

void tone_on(uint16_t hz) {
  // hz must be 19 or more for the count to fit 16 bits. 777 gives 1535, sent low byte first.
  const uint16_t divisor = uint16_t(1193182 / hz);
  pc::port_out(0x43, 0xB6);
  pc::port_out(0x42, uint8_t(divisor));
  pc::port_out(0x42, uint8_t(divisor >> 8));
  pc::port_out(0x61, uint8_t(pc::port_in(0x61) | 3));
}
void tone_off() { pc::port_out(0x61, uint8_t(pc::port_in(0x61) & ~3)); }

TEST_F(MachineTest, SpeakerTonesFromTheTimerAndTheGate) {
  tone_on(777);
  m().advance_to(7000);
  tone_on(1554);  // a new count while sounding: the next tone
  m().advance_to(14000);
  tone_on(1554);  // the same pitch again is a tone of its own
  m().advance_to(21000);
  tone_off();
  m().advance_to(30000);
  pc::port_out(0x61, 0x01);  // gate without speaker data: silent
  m().advance_to(31000);
  tone_on(1133);
  m().advance_to(32000);
  const auto tones = m().tones();
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_EQ(tones[0].hz, 1193182u / (1193182u / 777));
  EXPECT_EQ(tones[0].start_us, 0u);
  EXPECT_EQ(tones[0].duration_us, 7000u);
  // 1554 Hz becomes count 767, which sounds as 1555 Hz, so the two tones are compared with each
  // other.
  EXPECT_EQ(tones[1].hz, tones[2].hz);
  EXPECT_EQ(tones[2].start_us, 14000u);
  EXPECT_EQ(tones[2].duration_us, 7000u);
  EXPECT_EQ(tones[3].start_us, 31000u);
  EXPECT_EQ(tones[3].duration_us, 1000u) << "a running tone is cut at now";
  tone_off();
  tone_on(440);
  tone_off();
  EXPECT_EQ(m().tones().size(), 4u) << "a tone that lasted no time is not heard";
}

}  // namespace
}  // namespace emu_test
