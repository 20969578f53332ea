// The virtual clock: retrace polls, waits, time of day, host hooks.
#include <utility>

#include "emu_fixture.h"
#include "pc/emu/clock.h"

namespace emu_test {
namespace {

constexpr uint16_t Status = 0x3DA;
constexpr uint8_t Retrace = 0x08;

void wait_retrace_edge() {
  while (!(pc::port_in(Status) & Retrace)) {
  }
  while (pc::port_in(Status) & Retrace) {
  }
}

TEST_F(MachineTest, RetracePollLoopCostsOneFrameWithoutSpinning) {
  RecordingHost host;
  m().set_host(&host);
  wait_retrace_edge();  // align: just after a retrace
  const uint64_t start = m().now_us();
  const uint64_t frames = m().frames();
  int reads = 0;
  while (!(pc::port_in(Status) & Retrace)) ++reads;
  while (pc::port_in(Status) & Retrace) ++reads;
  EXPECT_LE(reads, 3) << "each poll loop costs one jump of the clock, not a spin";
  EXPECT_EQ(m().frames(), frames + 1);
  const uint64_t frame_us = 1000000 / 70;
  EXPECT_NEAR(double(m().now_us() - start), double(frame_us), 2.0);
  EXPECT_EQ(host.retraces, int(m().frames())) << "one hook call per retrace";
  m().set_host(nullptr);
}

// The way a program moves the display start by scan lines: the start
// address in the displayed part of a frame, the preset row scan in the
// retrace after it. One call lasts about a frame.
TEST_F(MachineTest, DisplayStartSequenceTakesAFrameAndLandsInTheRetrace) {
  auto crtc = [](uint8_t index, uint8_t value) {
    pc::port_out(0x3D4, index);
    pc::port_out(0x3D5, value);
  };
  for (int step = 0; step < 3; ++step) {
    const uint64_t frames = m().frames();
    const uint16_t port = uint16_t(pc::peek_word(0x40, 0x63) + 6);
    while (!(pc::port_in(port) & Retrace)) {
    }
    while (pc::port_in(port) & Retrace) {
    }
    crtc(0x0D, 0xA0);
    crtc(0x0C, 0x0F);
    EXPECT_FALSE(emu::in_vertical_retrace(m().now_us())) << "start address written while the frame is shown";
    while (!(pc::port_in(port) & Retrace)) {
    }
    EXPECT_TRUE(emu::in_vertical_retrace(m().now_us())) << "preset row scan written in the retrace";
    crtc(0x08, 5);
    EXPECT_LE(m().frames() - frames, 2u);
    EXPECT_GE(m().frames() - frames, 1u);
  }
  EXPECT_EQ(m().adapter().start_address, 4000);
  EXPECT_EQ(m().adapter().preset_row_scan, 5);
}

// The CRT controller takes the start address when a retrace begins and the
// preset row scan when the display begins after it: the monitor never shows
// a new start address with the old preset row scan, or the other way round.
TEST_F(MachineTest, MonitorShowsTheDisplayStartAsLatchedByTheRetrace) {
  auto crtc = [](uint8_t index, uint8_t value) {
    pc::port_out(0x3D4, index);
    pc::port_out(0x3D5, value);
  };
  auto shown = [&] { return std::pair<int, int>(m().adapter().shown_start_address, m().adapter().shown_preset_row_scan); };
  wait_retrace_edge();  // in the display part of a frame
  crtc(0x0D, 80);
  crtc(0x0C, 0);
  EXPECT_EQ(shown(), (std::pair<int, int>(0, 0))) << "nothing changes during the frame being shown";
  while (!(pc::port_in(Status) & Retrace)) {
  }
  crtc(0x08, 5);
  EXPECT_EQ(shown(), (std::pair<int, int>(0, 0))) << "in the retrace the monitor still shows the frame before";
  while (pc::port_in(Status) & Retrace) {
  }
  EXPECT_EQ(shown(), (std::pair<int, int>(80, 5))) << "the next frame shows both changes together";
  crtc(0x0D, 160);
  crtc(0x08, 0);
  EXPECT_EQ(shown(), (std::pair<int, int>(80, 5))) << "writes during the display wait for the next frame";
}

TEST_F(MachineTest, RetraceBitFollowsTheClockAndOtherCallsDoNotJump) {
  EXPECT_NE(pc::port_in(Status) & Retrace, 0) << "frame 0 starts with its retrace";
  m().advance_to(1000);
  pc::peek(0x40, 0x49);  // something else between the reads: no poll
  EXPECT_EQ(pc::port_in(Status) & (Retrace | 1), 0);
  pc::peek(0x40, 0x49);
  EXPECT_EQ(pc::port_in(Status) & Retrace, 0);
  EXPECT_EQ(m().now_us(), 1000u);
  EXPECT_EQ(pc::port_in(Status) & Retrace, Retrace) << "a repeated read jumps to the next retrace";
  EXPECT_EQ(m().now_us(), emu::frame_start_us(1));
  pc::peek(0x40, 0x49);
  EXPECT_EQ(pc::port_in(Status) & 0x01, 0x01) << "display inactive during the retrace";
  EXPECT_EQ(pc::port_in(Status) & Retrace, 0) << "polling for the end of the retrace jumps to it";
  EXPECT_EQ(m().now_us(), emu::frame_start_us(1) + emu::RetraceUs);
}

TEST_F(MachineTest, SystemWaitAdvancesTheClockAndCountsFrames) {
  RecordingHost host;
  m().set_host(&host);
  pc::Regs r;
  r.ax = 0x8600;
  r.cx = 0x000F;
  r.dx = 0x4240;  // 1 000 000 us
  pc::interrupt(pc::Vector::SystemServices, r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(m().now_us(), 1000000u);
  EXPECT_EQ(m().frames(), 70u);
  EXPECT_EQ(host.retraces, 70);
  EXPECT_EQ(host.advances, 1);
  m().set_host(nullptr);
}

// A host that moves the clock from its own retrace hook (as a terminal
// host catching up with the wall clock may): time never runs backwards and
// every retrace is counted once.
struct JumpingHost : emu::MachineHost {
  std::vector<uint64_t> seen;
  void vertical_retrace(emu::Machine& m) override {
    seen.push_back(m.now_us());
    if (seen.size() == 2) m.advance_to(m.now_us() + 100000);
  }
};

TEST_F(MachineTest, HooksThatMoveTheClockNeverTurnItBack) {
  JumpingHost host;
  m().set_host(&host);
  m().advance_to(200000);
  m().set_host(nullptr);
  EXPECT_TRUE(std::is_sorted(host.seen.begin(), host.seen.end()));
  EXPECT_GE(m().now_us(), 200000u);
  EXPECT_EQ(m().frames(), host.seen.size());
  EXPECT_EQ(m().frames(), emu::frame_at(m().now_us()));
}

TEST_F(MachineTest, TimeOfDayIsTheStartTimePlusVirtualTime) {
  emu::MachineConfig c;
  c.time_hundredths = ((23u * 60 + 59) * 60 + 59) * 100 + 90;  // 23:59:59.90
  start(c);
  pc::Regs r = dos(0x2C00);
  EXPECT_EQ(r.cx, 0x173B);
  EXPECT_EQ(r.dx, 0x3B5A);
  m().advance_to(250000);  // 0.25 s later: past midnight
  r = dos(0x2C00);
  EXPECT_EQ(r.cx, 0x0000);
  EXPECT_EQ(r.dh(), 0);
  EXPECT_EQ(r.dl(), 15);
  EXPECT_EQ(pc::peek_word(0x40, 0x6C), 2) << "the BIOS tick count follows: 0.15 s is two ticks";
}

TEST_F(MachineTest, VersionAndProgramPrefix) {
  EXPECT_EQ(dos(0x3000).ax, 0x0005);
  m().set_command_tail(" HI !0");
  const uint16_t psp = dos(0x6200).bx;
  EXPECT_EQ(pc::peek(psp, 0x80), 6);
  char tail[7] = {};
  pc::copy_from_far(tail, psp, 0x81, 6);
  EXPECT_STREQ(tail, " HI !0");
  EXPECT_EQ(pc::peek(psp, 0x87), 0x0D);
  EXPECT_EQ(pc::peek_word(psp, 0), 0x20CD);
}

TEST_F(MachineTest, ProgramEndThrowsWithTheStatus) {
  try {
    dos(0x4C07);
    FAIL() << "4Ch returned";
  } catch (const emu::ProgramEnded& e) {
    EXPECT_EQ(e.status, 7);
  }
  EXPECT_TRUE(m().program_ended());
  EXPECT_EQ(m().exit_status(), 7);
  start();
  EXPECT_THROW(pc::end_program(0), emu::ProgramEnded);
  EXPECT_EQ(m().exit_status(), 0);
}

TEST_F(MachineTest, FarMemoryCopiesWrapInTheSegmentAndOverlapLikeMemmove) {
  for (uint16_t i = 0; i < 8; ++i) pc::poke(0x2000, uint16_t(0xFFFC + i), uint8_t(i + 1));
  EXPECT_EQ(pc::peek(0x2000, 0x0003), 8) << "offsets wrap within the segment";
  EXPECT_EQ(pc::peek(0x1FFF, 0x0010), pc::peek(0x2000, 0x0000)) << "segment x 16 + offset";
  pc::copy_far(0x2000, 0xFFFD, 0x2000, 0xFFFC, 4);
  EXPECT_EQ(pc::peek(0x2000, 0xFFFD), 1);
  EXPECT_EQ(pc::peek(0x2000, 0x0000), 4);
  pc::poke_word(pc::TextVideoSegment, 8000, 0x1E41);
  EXPECT_EQ(m().text_memory()[8000], 0x41);
  EXPECT_EQ(m().text_memory()[8001], 0x1E);
}

}  // namespace
}  // namespace emu_test
