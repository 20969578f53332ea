// The ANSI hand-off (through DOS standard output) and the speaker cues.
#include "app/display/ansi.h"
#include "app/display/sound.h"

#include <cmath>
#include <map>
#include <set>

#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

// A blank followed by the ANSI cursor-left sequence: a driver that interprets it brings the cursor
// back over the blank, while a screen without one shows the sequence's bytes and the cursor ends
// up elsewhere.
const std::string TestText = " \x1B[1D";
const std::string Reset = "\x1B[0m";

using AnsiTest = ConsoleTest;

// The attribute byte and SGR number their colours differently, with red and blue swapped. 1Eh has
// background 1 (blue), which becomes 44, and foreground 0Eh, which is colour 6 (33) plus the
// bright bit (1). Blink adds 5 ahead of that 1, so 9Eh gives 44;33;5;1.
TEST_F(AnsiTest, BuildSgrTestsResetsAndReturnsTheSequence) {
  struct Case {
    TextAttribute attribute;
    const char* sgr;
  } const cases[] = {
      {0x07, "\x1B[40;37m"},   {0x1E, "\x1B[44;33;1m"}, {0x9E, "\x1B[44;33;5;1m"},
      {0x4F, "\x1B[41;37;1m"}, {0x70, "\x1B[47;30m"},   {0x0D, "\x1B[40;35;1m"},
      {0x80, "\x1B[40;30;5m"}, {0xFF, "\x1B[47;37;5;1m"}, {0x62, "\x1B[43;32m"},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that the standard output compared below holds the test and
    // reset of one call only.
    boot(emu::MachineConfig{});
    const Text sgr = build_sgr(c.attribute);
    EXPECT_EQ(str(sgr), c.sgr) << std::hex << int(c.attribute);
    EXPECT_EQ(str(app_state.ansi_sequence), c.sgr) << "the working text";
    EXPECT_EQ(stdout_text(), TestText + Reset) << "the sequence itself is the caller's to write";
    // The sequence starts with ESC, so 0 cannot be a position of '$' here: it is the result for a
    // character that is not found.
    EXPECT_EQ(sgr.find('$'), 0);
  }
}

TEST_F(AnsiTest, TheTestLeavesTheCursorAtTheStartOfItsRow) {
  move_cursor(30, 7);
  check_ansi();
  EXPECT_EQ(cursor(), std::make_pair(1, 7));
  EXPECT_EQ(char_at(1, 7), ' ');
}

TEST_F(AnsiTest, DosWriteKeepsTheTerminatorOfAFullText) {
  emu::MachineConfig config;
  config.stdout_mode = emu::MachineConfig::Stdout::Redirected;
  boot(config);
  std::string full;
  for (int i = 0; i < 255; ++i) full += char('A' + i % 26);
  // The second write follows directly, so a byte lost or added at the end of the 255-character
  // text would show between the two.
  dos_write(text(full));
  dos_write(text("next"));
  EXPECT_EQ(stdout_text(), full + "next");
}

TEST_F(AnsiTest, RedirectedOutputPassesTheTestAndTakesEveryText) {
  emu::MachineConfig config;
  // No driver here either, yet build_sgr returns because the output is redirected. The same
  // setting without redirection ends the program in the next test.
  config.ansi = false;
  config.stdout_mode = emu::MachineConfig::Stdout::Redirected;
  boot(config);
  const Text sgr = build_sgr(0x1E);
  dos_write(sgr);
  EXPECT_EQ(stdout_text(), TestText + Reset + "\x1B[44;33;1m");
}

TEST_F(AnsiTest, NoDriverShowsTheNoticeOnAClearedScreenAndEnds) {
  emu::MachineConfig config;
  config.ansi = false;
  config.attribute = 0x17;
  config.cursor_column = 1;
  config.cursor_row = 10;
  boot(config);
  // This has to follow boot, which clears app_state.
  app_state.startup_mode = 3;
  EXPECT_EQ(exit_status_of([] { build_sgr(0x1E); }), 1) << "a refusal is no success";
  EXPECT_EQ(stdout_text(), TestText) << "no reset sequence after a failed test";
  // Twenty lines between two bands, each line led in by the same 13 columns.
  const std::string band = " \x03" + std::string(72, ' ') + "\x03 ";
  EXPECT_EQ(row_text(1, 1, 76), band);
  EXPECT_EQ(row_text(22, 1, 76), band);
  // The first line's lead-in serves as the pattern for the other nineteen, so the test does not
  // depend on which characters it consists of.
  const std::string lead_in = row_text(2, 2, 14);
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(row_text(row, 2, 14), lead_in) << "row " << row;
  for (int line : {4, 7, 13, 16})
    EXPECT_EQ(row_text(line + 2, 15, 76), std::string(62, ' ')) << "line " << line << " has no text";
  for (int line : {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 14, 15, 17, 18, 19})
    EXPECT_NE(row_text(line + 2, 15, 76), std::string(62, ' ')) << "line " << line << " has a text";
  EXPECT_NE(row_text(2).find("ANSI"), std::string::npos) << "shown unscrambled";
  EXPECT_EQ(row_text(23), std::string(80, ' '));
  EXPECT_EQ(attr_at(80, 25), 0x17) << "cleared in the start-up attribute";
  EXPECT_EQ(machine().adapter().cursor_shape, CursorBlock);
}

class SoundTest : public ConsoleTest {
 protected:
  static constexpr double Pit = 1193182.0;
  // The frequency the PIT really gives for a requested one.
  static double pit_hz(uint32_t hz) { return Pit / uint32_t(Pit / hz); }
};

TEST_F(SoundTest, KeyClickIsOneMillisecondAt1133Hz) {
  key_click();
  key_click();
  const auto tones = machine().tones();
  ASSERT_EQ(tones.size(), 2u);
  for (const auto& t : tones) {
    EXPECT_NEAR(double(t.hz), pit_hz(1133), 1.0);
    EXPECT_EQ(t.duration_us, 1000u);
  }
  // A click that left the speaker on, or started it again, would show up during this wait.
  wait_ms(5);
  EXPECT_EQ(machine().tones().size(), 2u) << "the speaker is off after the click";
}

TEST_F(SoundTest, ErrorBuzzStepsThroughMultiplesOf777) {
  std::map<int, int> counts;
  std::set<int> divisors;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    boot(emu::MachineConfig{});
    // Set after boot, which resets the console state. The odd multiplier, wrapping at 32 bits,
    // spreads the small consecutive seeds over the whole range and keeps them distinct and
    // non-zero.
    console_state.random_seed = seed * 2654435761u;
    const uint64_t start = machine().now_us();
    error_buzz();
    const auto tones = machine().tones();
    ASSERT_GE(tones.size(), 1u);
    ASSERT_LE(tones.size(), 7u);
    ++counts[int(tones.size())];
    // k counts from 1 because tone k is based on k * 777. The division is a whole-number one: tone
    // 1 may be 777, 388 or 259 Hz, tone 2 1554, 777 or 518 Hz.
    for (size_t k = 1; k <= tones.size(); ++k) {
      const auto& t = tones[k - 1];
      EXPECT_EQ(t.duration_us, 7000u) << "tone " << k;
      EXPECT_EQ(t.start_us, start + (k - 1) * 7000u) << "tones follow without a pause";
      bool matched = false;
      for (uint32_t d = 1; d <= 3; ++d)
        if (std::abs(double(t.hz) - pit_hz(k * 777 / d)) <= 1.0) {
          // The three candidates of one tone lie far more than 1 Hz apart, so a match also tells
          // which divisor was drawn.
          matched = true;
          divisors.insert(int(d));
        }
      EXPECT_TRUE(matched) << "tone " << k << " at " << t.hz << " Hz";
    }
    wait_ms(20);
    ASSERT_EQ(machine().tones().size(), tones.size()) << "silent after the buzz";
  }
  // 300 buzzes over seven lengths average about 43 each, so a floor of 10 leaves ample room for
  // chance while still catching a length that is hardly ever drawn.
  for (int n = 1; n <= 7; ++n) EXPECT_GT(counts[n], 10) << n << " tones";
  EXPECT_EQ(divisors, (std::set<int>{1, 2, 3}));
}

TEST_F(SoundTest, ThreeTonesAllDividedByThreeAre259_518_777) {
  // The buzz's draws are n - 1 = random_below(7), then one d - 1 =
  // random_below(3) per tone; find a seed that draws 2, 2, 2, 2.
  uint32_t seed = 0;
  for (uint32_t s = 1; s < 1000000; ++s) {
    console_state.random_seed = s;
    // The && chain draws from left to right in the buzz's own order. It stops at the first
    // mismatch, having used up a varying number of draws, which is why each candidate seed is set
    // afresh.
    if (random_below(7) == 2 && random_below(3) == 2 && random_below(3) == 2 && random_below(3) == 2) {
      seed = s;
      break;
    }
  }
  ASSERT_NE(seed, 0u);
  // The search has moved the generator on, so the seed found must be put back before the buzz
  // draws from it.
  console_state.random_seed = seed;
  error_buzz();
  const auto tones = machine().tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_NEAR(double(tones[0].hz), pit_hz(259), 1.0);
  EXPECT_NEAR(double(tones[1].hz), pit_hz(518), 1.0);
  EXPECT_NEAR(double(tones[2].hz), pit_hz(777), 1.0);
}

}  // namespace
}  // namespace apptest
