// Command-line parameters and number reading.
#include "console_fixture.h"

namespace apptest {
namespace {

using namespace app;

using ParameterTest = ConsoleTest;

TEST_F(ParameterTest, TheTailSplitsAtEveryByteUpTo32) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  } const cases[] = {
      {"", {}},
      {" ", {}},
      {" HI  !0", {"HI", "!0"}},  // two blanks between: still two words
      {"HI !0 R33 P0,1,2", {"HI", "!0", "R33", "P0,1,2"}},
      {"\tA\x01" "B\x1F" "C", {"A", "B", "C"}},  // control characters separate too
      {"  $A.BAT  ", {"$A.BAT"}},
      {"\x21\x7F\xFF", {"\x21\x7F\xFF"}},  // bytes above 32 belong to the word
  };
  for (const Case& c : cases) {
    boot(emu::MachineConfig{}, c.tail);
    ASSERT_EQ(parameter_count(), c.words.size()) << "tail '" << c.tail << "'";
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(str(parameter(uint8_t(i + 1))), c.words[i]) << "tail '" << c.tail << "' word " << i + 1;
    EXPECT_EQ(str(parameter(uint8_t(c.words.size() + 1))), "") << "past the last word";
    EXPECT_EQ(str(parameter(0)), "");
  }
}

TEST_F(ParameterTest, ALongTailKeepsItsLastWord) {
  std::string tail;
  for (int i = 0; i < 31; ++i) tail += " R" + std::to_string(i % 10);  // 93 bytes
  tail += " P" + std::string(30, '1');
  boot(emu::MachineConfig{}, tail);
  ASSERT_EQ(parameter_count(), 32);
  EXPECT_EQ(str(parameter(32)), "P" + std::string(30, '1'));
}

TEST(ReadNumber, AcceptsOnlyAWholeNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } const cases[] = {
      {"$1F", 31},
      {" 12", 12},
      {"12x", 0},
      {"", 0},
      {"0", 0},
      {"63", 63},
      {"300", 300},
      {"-1", -1},
      {"+7", 7},
      {"   -$10", -16},
      {"$ff", 255},
      {"$fFfF", 65535},
      {"$", 0},
      {"-", 0},
      {"+", 0},
      {" ", 0},
      {"12 ", 0},      // the whole rest must be the number
      {"1 2", 0},
      {"--1", 0},
      {"$G", 0},
      {"0x10", 0},
      {"1e3", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},   // beyond a 32-bit integer
      {"99999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},   // 32 bits of hexadecimal
      {"$100000000", 0},   // 33 bits
      {"$000000001", 1},   // leading zeros are no overflow
      {"00000000000000000042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(read_number(text(c.text)), c.value) << "'" << c.text << "'";
}

TEST(ReadNumber, LowBitsGiveTheCommandLineBytes) {
  // The command line stores the low 8 bits: R300 is 44, R-1 is 255.
  EXPECT_EQ(uint8_t(read_number(text("300"))), 44);
  EXPECT_EQ(uint8_t(read_number(text("-1"))), 255);
  EXPECT_EQ(uint8_t(read_number(text("$3F"))), 63);
}

}  // namespace
}  // namespace apptest
