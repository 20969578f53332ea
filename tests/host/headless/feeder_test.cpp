// The script feeder on a real emulated PC, driven the way a program drives
// it: keyboard BIOS checks and reads, pointer reads, waits. The events are
// offered one at a time when the program asks, time jumps only while it
// polls, and the run stops when the script is used up or time runs out.
#include <gtest/gtest.h>

#include "host/headless/feeder.h"
#include "pc/emu/machine.h"

namespace pigmento::headless {
namespace {

using Reason = emu::RunStopped::Reason;

class FeederTest : public ::testing::Test {
 protected:
  void start(const std::string& script, uint64_t max_ms = 3600000) {
    events_ = parse_script(script, "test");
    feeder_ = std::make_unique<ScriptFeeder>(events_, max_ms);
    machine_.set_host(feeder_.get());
  }
  void TearDown() override { machine_.set_host(nullptr); }

  // INT 16h AH=01h: the waiting key, or -1.
  int check_key() {
    pc::Regs r;
    r.ax = 0x0100;
    machine_.interrupt(pc::Vector::Keyboard, r, {});
    return r.zero() ? -1 : r.ax;
  }
  // INT 16h AH=00h: waits for a key.
  uint16_t read_key() {
    pc::Regs r;
    r.ax = 0x0000;
    machine_.interrupt(pc::Vector::Keyboard, r, {});
    return r.ax;
  }
  // INT 15h AH=86h: waits `us` microseconds.
  void wait_us(uint32_t us) {
    pc::Regs r;
    r.ax = 0x8600;
    r.cx = uint16_t(us >> 16);
    r.dx = uint16_t(us);
    machine_.interrupt(pc::Vector::SystemServices, r, {});
  }
  struct Pointer {
    uint16_t buttons, x, y;
  };
  Pointer read_pointer() {
    pc::Regs r;
    r.ax = 0x0003;
    machine_.interrupt(pc::Vector::Mouse, r, {});
    return {r.bx, r.cx, r.dx};
  }
  // Runs `body` and returns why the run stopped.
  template <typename F>
  std::optional<Reason> stop_of(F body) {
    try {
      body();
    } catch (const emu::RunStopped& stopped) {
      return stopped.reason;
    }
    return std::nullopt;
  }
  uint64_t now_ms() const { return machine_.now_us() / 1000; }

  emu::Machine machine_;
  std::vector<Event> events_;
  std::unique_ptr<ScriptFeeder> feeder_;
};

TEST_F(FeederTest, KeysGoOneAtATimeWhenTheProgramFindsTheBufferEmpty) {
  start("key a\nkey Enter\n");
  EXPECT_TRUE(machine_.keyboard_buffer_empty()) << "nothing is offered before the program asks";
  EXPECT_EQ(check_key(), 0x1E61);
  EXPECT_EQ(check_key(), 0x1E61) << "a check leaves the key there; nothing more is pushed";
  EXPECT_EQ(feeder_->events_used(), 1u);
  EXPECT_EQ(read_key(), 0x1E61);
  EXPECT_EQ(read_key(), 0x1C0D);
  EXPECT_EQ(stop_of([&] { check_key(); }), Reason::Waiting) << "script used up, program asks again";
  EXPECT_EQ(now_ms(), 0u) << "no waits, no time";
}

TEST_F(FeederTest, WaitJumpsVirtualTimeWhileTheProgramPolls) {
  start("wait 5000\nkey Esc\n");
  EXPECT_EQ(read_key(), 0x011B);
  EXPECT_EQ(machine_.now_us(), 5000000u) << "a blocking read jumps straight to when the key is due";
}

TEST_F(FeederTest, WaitLetsTheProgramsOwnTimePassWhileItWorks) {
  start("wait 1000\nkey x\n");
  int passes = 0;
  while (check_key() < 0) {
    wait_us(100000);  // a 100 ms pass of an animation loop
    ++passes;
    ASSERT_LT(passes, 100);
  }
  EXPECT_EQ(passes, 10) << "the key comes at the first check at or after 1000 ms, no jump";
  EXPECT_EQ(now_ms(), 1000u);
}

TEST_F(FeederTest, WaitCountsFromTheEventBefore) {
  start("key a\nwait 300\nkey b\n");
  EXPECT_EQ(read_key(), 0x1E61);
  wait_us(200000);  // the program works 200 ms
  EXPECT_EQ(read_key(), 0x3062);
  EXPECT_EQ(now_ms(), 300u) << "300 ms after 'a' was offered, not after the program asked";
}

TEST_F(FeederTest, TrailingWaitPassesBeforeTheRunStops) {
  start("key a\nwait 2000\n");
  EXPECT_EQ(read_key(), 0x1E61);
  EXPECT_EQ(stop_of([&] { read_key(); }), Reason::Waiting);
  EXPECT_EQ(now_ms(), 2000u);
}

TEST_F(FeederTest, MaxMsStopsTheRunAtTheLimit) {
  start("wait 10000\nkey a\n", 500);
  EXPECT_EQ(stop_of([&] { read_key(); }), Reason::Timeout);
  EXPECT_EQ(now_ms(), 500u);
  // The program's own waits run into the limit as well.
  start("", 700);
  EXPECT_EQ(stop_of([&] {
              for (;;) wait_us(100000);
            }),
            Reason::Timeout);
  EXPECT_EQ(now_ms(), 700u);
}

TEST_F(FeederTest, ClickIsSeenByOnePointerReadThenReleased) {
  start("click left 3 2\nclick right 80 25\n");
  const Pointer first = read_pointer();
  EXPECT_EQ(first.buttons, 1);
  EXPECT_EQ(first.x, 16);
  EXPECT_EQ(first.y, 8);
  const Pointer released = read_pointer();
  EXPECT_EQ(released.buttons, 0) << "held for one poll";
  EXPECT_EQ(released.x, 16);
  const Pointer second = read_pointer();
  EXPECT_EQ(second.buttons, 2) << "the next click comes a read after the release";
  EXPECT_EQ(second.x, 79 * 8);
  EXPECT_EQ(second.y, 24 * 8);
}

TEST_F(FeederTest, HoldKeepsTheButtonForNPolls) {
  start("hold right 1 1 3\nmove 10 10\n");
  EXPECT_EQ(read_pointer().buttons, 2);
  EXPECT_EQ(read_pointer().buttons, 2);
  EXPECT_EQ(read_pointer().buttons, 2);
  EXPECT_EQ(read_pointer().buttons, 0);
  const Pointer moved = read_pointer();
  EXPECT_EQ(moved.buttons, 0);
  EXPECT_EQ(moved.x, 72);
  EXPECT_EQ(moved.y, 72);
}

TEST_F(FeederTest, PointerEventWaitsForAPointerRead) {
  start("click left 1 1\nkey a\n");
  // A program that checks the keyboard and reads the pointer in turn.
  EXPECT_EQ(check_key(), -1) << "the click is next: no key yet";
  EXPECT_EQ(read_pointer().buttons, 1);
  EXPECT_EQ(check_key(), -1) << "the click's release is still to be seen";
  EXPECT_EQ(read_pointer().buttons, 0);
  EXPECT_EQ(check_key(), 0x1E61);
}

TEST_F(FeederTest, PointerEventIsDroppedWhenOnlyTheKeyboardIsPolled) {
  start("click left 1 1\nhold left 2 2 5\nkey a\n");
  EXPECT_EQ(read_key(), 0x1E61) << "a program reading only keys skips the clicks";
  EXPECT_EQ(feeder_->events_used(), 3u);
  EXPECT_EQ(read_pointer().buttons, 0);
}

TEST_F(FeederTest, PointerEventWaitsThroughAKeyboardLoopThatTakesTime) {
  // The intro: checks the keyboard a frame apart and never reads the pointer.
  // Time passes, so the program does not spin: the click stays for the next
  // pointer read, and no key comes before it.
  start("click left 1 1\nkey a\n");
  for (int checks = 0; checks < 400; ++checks) {
    ASSERT_LT(check_key(), 0) << "no key may pass the click";
    wait_us(14286);
  }
  EXPECT_EQ(read_pointer().buttons, 1) << "the click is seen by the next pointer read";
}

TEST_F(FeederTest, CtrlBreakGoesIntoTheBufferAsZero) {
  start("key Ctrl-Break\n");
  EXPECT_EQ(check_key(), 0x0000);
}

TEST_F(FeederTest, NoScriptStopsAtTheFirstQuestion) {
  start("");
  EXPECT_EQ(stop_of([&] { check_key(); }), Reason::Waiting);
}

}  // namespace
}  // namespace pigmento::headless
