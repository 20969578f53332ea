// The input queue between a host's user and the program: keys in the order
// typed, one at each ask; each pointer read sees the next change of the
// buttons, so a click that came and went between two reads is still seen
// pressed; moves move the last change; changes the program did not read for
// long are passed over but for the latest.
#include <gtest/gtest.h>

#include <vector>

#include "front/services/input_queue.h"
#include "front/services/pacer.h"

namespace pigmento::front {
namespace {

struct Seen {
  uint16_t x, y, buttons;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen read_pointer(InputQueue& queue, emu::Machine& machine) {
  queue.offer_pointer(machine);
  const emu::Machine::Pointer p = machine.pointer();
  return {p.x, p.y, p.buttons};
}

TEST(InputQueue, KeysGoOneAtEachAskInTheOrderTyped) {
  emu::Machine machine;
  InputQueue queue;
  EXPECT_FALSE(queue.offer_key(machine));
  queue.add_key({0x1E61});  // a
  queue.add_key(kCtrlBreak);
  queue.add_key({0x011B});  // Esc
  ASSERT_TRUE(queue.offer_key(machine));
  EXPECT_FALSE(machine.keyboard_buffer_empty());
  ASSERT_TRUE(queue.offer_key(machine));
  ASSERT_TRUE(queue.offer_key(machine));
  EXPECT_FALSE(queue.offer_key(machine));
}

TEST(InputQueue, EachPointerReadSeesTheNextChange) {
  struct Change {
    int column, row;
    uint16_t buttons;
    uint64_t at_us;
  };
  struct Case {
    const char* why;
    std::vector<Change> changes;
    uint64_t read_at_us;
    std::vector<Seen> reads;
  } const kCases[] = {
      {"a click between two reads is seen pressed, then released",
       {{3, 4, 1, 1000}, {3, 4, 0, 2000}},
       2500,
       {{24, 32, 1}, {24, 32, 0}, {24, 32, 0}}},
      {"changes not read for long: only the latest counts",
       {{1, 1, 1, 1000}, {1, 1, 0, 2000}, {9, 9, 0, 3000}},
       1000000,
       {{72, 72, 0}, {72, 72, 0}}},
      {"a stale change before a fresh one goes; the fresh ones are read in turn",
       {{1, 1, 1, 1000}, {2, 2, 2, 900000}, {2, 2, 0, 950000}},
       1000000,
       {{16, 16, 2}, {16, 16, 0}}},
      {"moves with the buttons as they were move the last change: a press is read where the pointer went",
       {{1, 1, 0, 1000}, {2, 2, 0, 1100}, {3, 3, 1, 1200}, {4, 4, 1, 1300}, {5, 5, 0, 1400}, {6, 6, 0, 1500}},
       2000,
       {{16, 16, 0}, {32, 32, 1}, {48, 48, 0}}},
  };
  for (const Case& c : kCases) {
    emu::Machine machine;
    InputQueue queue;
    for (const Change& change : c.changes) queue.add_pointer(change.column, change.row, change.buttons, change.at_us);
    machine.advance_to(c.read_at_us);
    for (size_t i = 0; i < c.reads.size(); ++i)
      EXPECT_EQ(read_pointer(queue, machine), c.reads[i]) << c.why << ", read " << i;
  }
}

// A click while the host had fallen behind the wall clock (a loaded
// machine, a page whose tab was busy): the program, polling the mouse as its
// waits follow the wall clock, still reads the press and then the release,
// whether the pacer catches up or sets the clocks level.
TEST(InputQueue, AClickIsNotLostWhileTheHostFellBehind) {
  class FakeClock : public WallClock {
   public:
    uint64_t now_us() override { return now; }
    void wait_us(uint64_t us) override { now += us; }
    uint64_t now = 1000000;
  };
  for (const uint64_t stall_us : {200000u, 400000u, 3000000u}) {
    SCOPED_TRACE(stall_us);
    FakeClock clock;
    Pacer pacer(clock);
    emu::Machine machine;
    InputQueue queue;
    pacer.start(machine);
    // The program polls the mouse every 33 ms of its own time.
    const auto poll = [&] {
      machine.advance_to(machine.now_us() + 33000);
      pacer.time_advanced(machine, [] {});
      return read_pointer(queue, machine);
    };
    poll();
    queue.add_pointer(5, 6, 1, machine.now_us());
    queue.add_pointer(5, 6, 0, machine.now_us());
    clock.now += stall_us;  // the host ran nothing meanwhile
    EXPECT_EQ(poll(), (Seen{40, 48, 1}));
    EXPECT_EQ(poll(), (Seen{40, 48, 0}));
  }
}

}  // namespace
}  // namespace pigmento::front
