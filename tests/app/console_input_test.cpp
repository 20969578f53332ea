// The console layer's keyboard (extended keys, Ctrl-Break), waits, tones,
// time of day and random numbers.
#include "console_fixture.h"
#include "pc/pc.h"

namespace apptest {
namespace {

using namespace app;

using KeyboardTest = ConsoleTest;

TEST_F(KeyboardTest, ExtendedKeysComeAsZeroThenTheirScanCode) {
  // A key word holds the scan code in its high byte and the character in its low byte: 4800h is
  // scan code 48h, or 72, with character 0. read_key therefore needs two calls for this key and
  // one for 1E61h.
  machine().push_key(0x4800);  // Up: no character, scan code 72
  machine().push_key(0x1E61);  // 'a'
  EXPECT_TRUE(key_pressed());
  EXPECT_EQ(read_key(), 0);
  EXPECT_TRUE(key_pressed()) << "the scan code waits behind the 0";
  EXPECT_EQ(read_key(), 72);
  EXPECT_EQ(read_key(), 'a');
  EXPECT_FALSE(key_pressed());
}

TEST_F(KeyboardTest, KeyPressedDoesNotConsume) {
  machine().push_key(0x1C0D);
  EXPECT_TRUE(key_pressed());
  EXPECT_TRUE(key_pressed());
  EXPECT_EQ(read_key(), 13);
  EXPECT_FALSE(key_pressed());
}

TEST_F(KeyboardTest, CtrlBreakWithTheCheckOnDiscardsKeysWritesCaretCAndEnds) {
  // The dots make visible how far the output goes: the one left in column 3 shows that just two
  // cells were written.
  paint_screen('.', 0x07, 25);
  move_cursor(1, 4);
  machine().press_ctrl_break();
  machine().push_key(0x1E61);
  machine().push_key(0x3062);
  // Both letters come after the break in time, yet neither is returned: the break ends the program
  // at the first read.
  EXPECT_EQ(exit_status_of([] { read_key(); }), 255);
  EXPECT_EQ(row_text(4, 1, 3), "^C.");
  EXPECT_EQ(cursor(), std::make_pair(1, 5)) << "a line end follows the ^C";
  EXPECT_TRUE(machine().keyboard_buffer_empty()) << "waiting keystrokes are discarded";
}

TEST_F(KeyboardTest, CtrlBreakWithTheCheckOffIsNoKeystroke) {
  set_break_check(false);
  machine().press_ctrl_break();
  // The break alone must not count as a key. The second one, below, checks that read_key passes
  // over it to the 'a' behind it.
  EXPECT_FALSE(key_pressed());
  machine().press_ctrl_break();
  machine().push_key(0x1E61);
  EXPECT_EQ(read_key(), 'a');
}

// With the check off DOS's own break sensing is off too, for the program's
// run only: DOS keeps its BREAK switch after a program ends, so the end
// puts back what was found, whatever it was.
TEST_F(KeyboardTest, DosBreakIsOffWhileTheCheckIsOffAndBackAtTheEnd) {
  // Both states are needed: an end that left the switch off would pass with 0 alone, and one that
  // turned it on regardless would pass with 1 alone.
  for (uint8_t found : {0, 1}) {
    pc::Regs r;
    // DOS function 33h handles the BREAK switch: AL=01h sets it from DL, and AL=00h, used in the
    // lambda below, returns it in DL.
    r.ax = 0x3301;
    r.set_dl(found);
    pc::interrupt(pc::Vector::Dos, r);
    set_break_check(false);
    auto dos_break = [] {
      pc::Regs q;
      q.ax = 0x3300;
      pc::interrupt(pc::Vector::Dos, q);
      return q.dl();
    };
    EXPECT_EQ(dos_break(), 0) << int(found);
    EXPECT_EQ(exit_status_of([] { end_program(0); }), 0);
    // Read on the same machine after the program's end and before boot replaces it, since the
    // switch belongs to that machine's DOS.
    EXPECT_EQ(dos_break(), found);
    boot(emu::MachineConfig{});
  }
}

TEST_F(KeyboardTest, UpCaseMapsOnlyLowerCaseLetters) {
  for (int ch = 0; ch < 256; ++ch) {
    const uint8_t expected = ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : uint8_t(ch);
    ASSERT_EQ(up_case(uint8_t(ch)), expected) << ch;
  }
}

using TimeTest = ConsoleTest;

TEST_F(TimeTest, WaitMsMovesTheClockByThatManyMilliseconds) {
  const uint64_t start = machine().now_us();
  wait_ms(0);
  EXPECT_EQ(machine().now_us(), start);
  wait_ms(777);
  EXPECT_EQ(machine().now_us() - start, 777000u);
  // The largest 16-bit count: its 65,535,000 microseconds need 32-bit arithmetic. Measuring from
  // the first start also catches any drift left by the earlier waits.
  wait_ms(65535);
  EXPECT_EQ(machine().now_us() - start, 777000u + 65535000u);
}

TEST_F(TimeTest, TimeOfDayComesFromDos) {
  emu::MachineConfig config;
  // Hundredths of a second since midnight: 23:59:58 is 86398 seconds, which with the 42 makes
  // 8639842.
  config.time_hundredths = ((23u * 60u + 59u) * 60u + 58u) * 100u + 42u;
  boot(config);
  const TimeOfDay t = time_of_day();
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.hundredths, 42);
}

TEST_F(TimeTest, ToneSoundsUntilStoppedAndLowFrequenciesAreIgnored) {
  start_tone(1133);
  wait_ms(10);
  stop_tone();
  // The PIT's divisor has 16 bits: 1193182 / 19 is 62799 and fits, while 1193182 / 18 is 66287 and
  // does not.
  start_tone(18);  // below 19 Hz: ignored
  wait_ms(10);
  stop_tone();
  const auto tones = machine().tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(double(tones[0].hz), 1133.0, 1.0);
  EXPECT_EQ(tones[0].duration_us, 10000u);
}

TEST_F(TimeTest, TheGeneratorIsSeededFromTheClock) {
  // Boots a new machine on each call, so nothing but the clock can make two runs differ.
  auto draws = [this](uint32_t time) {
    emu::MachineConfig config;
    config.time_hundredths = time;
    boot(config);
    seed_random_from_clock();
    std::vector<uint16_t> out;
    for (int i = 0; i < 16; ++i) out.push_back(random_below(1000));
    return out;
  };
  EXPECT_EQ(draws(123456), draws(123456)) << "the same time gives the same numbers";
  EXPECT_NE(draws(123456), draws(123457)) << "a hundredth later gives others";
}

TEST_F(TimeTest, RandomBelowStaysInRangeAndCoversIt) {
  // An empty range has no valid value, so 0 is returned for it.
  EXPECT_EQ(random_below(0), 0);
  for (uint16_t n : {1, 2, 3, 5, 7, 1000}) {
    std::vector<int> seen(n, 0);
    // 200 draws per value, capped at 20000. For n = 7 that is 1400 draws, about 200 for each
    // value, so the floor of 100 below is a loose one. For n = 1000 the cap leaves about 20 each,
    // too few for that floor, so only the range is checked.
    for (int i = 0; i < 200 * n && i < 20000; ++i) {
      const uint16_t r = random_below(n);
      ASSERT_LT(r, n);
      ++seen[r];
    }
    if (n <= 7) {
      for (uint16_t v = 0; v < n; ++v) EXPECT_GT(seen[v], 100) << "value " << v << " of " << n;
    }
  }
}

}  // namespace
}  // namespace apptest
