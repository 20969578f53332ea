// The wall-clock pacer on a fake clock: the program's waits last as long as
// they say, the process waits instead of spinning while the program polls,
// and a stop or a long computation does not make the program's waits rush.
// And the one rule for "the program polls" that it shares with the feeder.
#include <gtest/gtest.h>

#include <vector>

#include "front/services/pacer.h"
#include "front/services/polling.h"

namespace pigmento::front {
namespace {

constexpr uint64_t kFrameUs = 1000000 / 70;

// A wall clock that moves only when waited on, the whole wait.
class FakeClock : public WallClock {
 public:
  uint64_t now_us() override { return now; }
  void wait_us(uint64_t us) override {
    waits.push_back(us);
    now += us;
  }
  uint64_t waited() const {
    uint64_t sum = 0;
    for (uint64_t w : waits) sum += w;
    return sum;
  }
  uint64_t now = 5000000;
  std::vector<uint64_t> waits;
};

class PacerTest : public ::testing::Test {
 protected:
  // The program's clock moves by `us`; how long the pacer waited for it.
  uint64_t advance(uint64_t us) {
    const uint64_t before = clock.waited();
    machine.advance_to(machine.now_us() + us);
    pacer.time_advanced(machine, [this] { ++shown; });
    return clock.waited() - before;
  }
  // One keyboard check that finds no key; how long the pacer waited.
  uint64_t ask(bool repeated, bool key_comes = false) {
    const uint64_t before = clock.waited();
    pacer.keyboard_empty(
        machine, repeated, [key_comes] { return key_comes; }, [this] { ++shown; });
    return clock.waited() - before;
  }

  FakeClock clock;
  emu::Machine machine;
  Pacer pacer{clock};
  int shown = 0;
};

TEST_F(PacerTest, AWaitAheadOfTheWallClockLastsAsLongAsItSays) {
  pacer.start(machine);
  EXPECT_EQ(advance(20000), 20000u);
  EXPECT_EQ(shown, 1) << "what the program drew is shown before the wait";
  // Up to a millisecond ahead is not worth a sleep: the pacer only looks.
  EXPECT_EQ(advance(900), 0u);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(clock.waits.back(), 0u);
}

TEST_F(PacerTest, AProgramBehindByLittleCatchesUpAndByMuchIsSetLevel) {
  pacer.start(machine);
  clock.now += 100000;  // the program computed for 100 ms
  EXPECT_EQ(advance(60000), 0u) << "40 ms behind still";
  EXPECT_EQ(advance(60000), 20000u) << "20 ms ahead";
  clock.now += 2000000;  // two seconds of computing: level again
  EXPECT_EQ(advance(1000), 0u);
  EXPECT_EQ(advance(30000), 30000u) << "the next wait is not swallowed by the lag";
}

TEST_F(PacerTest, WhileTheProcessStoodStillThePcDidToo) {
  pacer.start(machine);
  const uint64_t stopped_at = clock.now;
  clock.now += 3000000;  // suspended for three seconds
  pacer.stood_still_since(stopped_at);
  EXPECT_EQ(advance(50000), 50000u);
}

TEST_F(PacerTest, AProgramPollingAtOneInstantWaitsAFrameAndItsClockFollows) {
  pacer.start(machine);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(false), 0u) << "ask " << i << " is no poll yet";
  const uint64_t before = machine.now_us();
  EXPECT_EQ(ask(false), kFrameUs);
  EXPECT_EQ(shown, 2) << "shown before the wait and after it";
  EXPECT_EQ(machine.now_us(), before + kFrameUs) << "the machine's clock moved up to the wall clock";
  EXPECT_EQ(ask(false), kFrameUs) << "still at the instant the last ask was answered at";
}

TEST_F(PacerTest, ARepeatedCheckWaitsUntilTheBlinkChanges) {
  pacer.start(machine);
  EXPECT_EQ(ask(true), 16 * kFrameUs) << "frame 0: the blink turns after 16 frames";
  advance(20 * kFrameUs + 1);
  const uint64_t frame = machine.frames();
  EXPECT_EQ(ask(true), (16 - frame % 16) * kFrameUs);
}

TEST_F(PacerTest, AKeyThatCameEndsNoWait) {
  pacer.start(machine);
  for (int i = 0; i < 3; ++i) ask(false);
  EXPECT_EQ(ask(false, true), 0u);
  EXPECT_EQ(ask(true, true), 0u);
  EXPECT_EQ(shown, 0);
}

TEST(PollingRule, RepeatedOrAFourthAskAtOneInstantIsAPoll) {
  struct Ask {
    uint64_t now_us;
    bool repeated;
    bool polls;
  };
  struct Case {
    const char* why;
    std::vector<Ask> asks;
  } const kCases[] = {
      {"the machine saw nothing between", {{0, true, true}}},
      {"three at one instant are not yet a poll",
       {{10, false, false}, {10, false, false}, {10, false, false}, {10, false, true}, {10, false, true}}},
      {"time between: no poll", {{10, false, false}, {20, false, false}, {30, false, false}, {40, false, false}}},
      {"a new instant starts the count again",
       {{10, false, false}, {10, false, false}, {10, false, false}, {11, false, false}, {11, false, false}}},
  };
  for (const Case& c : kCases) {
    PollingRule rule;
    for (size_t i = 0; i < c.asks.size(); ++i) {
      EXPECT_EQ(rule.asks(c.asks[i].now_us, c.asks[i].repeated), c.asks[i].polls) << c.why << ", ask " << i;
      rule.answered(c.asks[i].now_us);
    }
  }
}

// The instant that counts is the one the host left the clock at: after the
// host moved time on, an ask at that time is one more at the same instant.
TEST(PollingRule, TheInstantIsWhereTheHostLeftTheClock) {
  PollingRule rule;
  for (int i = 0; i < 3; ++i) {
    rule.asks(100, false);
    rule.answered(100);
  }
  EXPECT_TRUE(rule.asks(100, false));
  rule.answered(500);  // the host moved time to 500
  EXPECT_TRUE(rule.asks(500, false));
}

}  // namespace
}  // namespace pigmento::front
