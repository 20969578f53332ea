// The one command tail every host builds: parameters joined with single
// blanks in code page 437, control bytes kept as the separators the program
// takes them for, a carriage return only at the end (where DOS ends the
// tail), refused for a character code page 437 lacks or a tail DOS cannot
// hold, with a message no terminal acts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/pc/command_tail.h"

namespace pigmento::front {
namespace {

TEST(CommandTail, BuildsOrRefusesByOnePolicy) {
  using namespace std::string_literals;
  struct Case {
    std::vector<std::string> parameters;
    std::string tail;        // the bytes, when taken
    const char* refusal;     // a part of the error, when refused
    const char* why;
  } const kCases[] = {
      {{}, "", nullptr, "no parameters, no tail"},
      {{"HI", "!0", "R33"}, "HI !0 R33", nullptr, "joined with single blanks"},
      {{"a  b"}, "a  b", nullptr, "a parameter's own blanks stay"},
      {{"R05", "P000\r"}, "R05 P000\r", nullptr, "CR: a settings file's line run by sh"},
      {{"R05\r"}, "R05\r", nullptr, "CR at the very end"},
      {{"R05\rR06"}, "", "parameter \"R05\\x0DR06\" has a carriage return before the end", "DOS ends the tail at CR"},
      {{"R05\r", "P000"}, "", "parameter \"R05\\x0D\" has a carriage return", "the parameter named is the CR's"},
      {{"\xC3\xA9\xC3\xA9", "R\r\r"}, "", "parameter \"R\\x0D\\x0D\"", "a second CR is after the first"},
      {{"R05\nX"}, "R05\nX", nullptr, "LF"},
      {{"R05\x1b[2J"}, "R05\x1b[2J", nullptr, "Esc is a control byte like the others"},
      {{"A\0B"s}, "A\0B"s, nullptr, "NUL"},
      {{"X\x7f"}, "X\x7f", nullptr, "DEL"},
      {{"$CAF\xC3\x89.BAT"}, "$CAF\x90.BAT", nullptr, "E acute is 90h"},
      {{"\xC3\xA9"}, "\x82", nullptr, "e acute is 82h"},
      {{"X\xE2\x98\xBA"}, "X\x01", nullptr, "the smiling face is the picture of 01h"},
      {{"X\xE2\x8C\x82"}, "X\x7F", nullptr, "the house, 7Fh"},
      {{"X\xC2\xA0"}, "X\xFF", nullptr, "the no-break space, FFh"},
      {{std::string(126, 'x')}, std::string(126, 'x'), nullptr, "126 bytes fit the PSP"},
      {{std::string(63, 'x'), std::string(62, 'y')}, std::string(63, 'x') + " " + std::string(62, 'y'), nullptr,
       "126 with the blank"},
      {{std::string(63, 'x'), std::string(63, 'y')}, "",
       "the command tail is 127 characters long; DOS takes at most 126", "127 do not"},
      {{"X\xE2\x82\xAC"}, "", "parameter \"X\xE2\x82\xAC\" has a character outside code page 437", "the euro sign"},
      {{"X\xC1\x81"}, "", "parameter \"X\\xC1\\x81\" has a character outside", "an overlong A is no character"},
      {{"X\xED\xA0\x80"}, "", "outside code page 437", "nor a surrogate"},
      {{"X\xF4\x90\x80\x80"}, "", "outside code page 437", "nor a code point above U+10FFFF"},
      {{"X\xE2\x98"}, "", "outside code page 437", "nor a sequence cut short"},
      {{"\x1b[2J\xE2\x82\xAC"}, "", "parameter \"\\x1B[2J\xE2\x82\xAC\"", "the message escapes what a terminal acts on"},
      {{"OK", "X\x1b\xFF"}, "", "parameter \"X\\x1B\\xFF\"", "the refused parameter is named, Esc escaped"},
  };
  for (const Case& c : kCases) {
    const CommandTail tail = command_tail(c.parameters);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(tail.refused()) << c.why << ": " << tail.error;
      EXPECT_EQ(tail.bytes, c.tail) << c.why;
    } else {
      EXPECT_TRUE(tail.refused()) << c.why;
      EXPECT_NE(tail.error.find(c.refusal), std::string::npos) << c.why << ": " << tail.error;
      EXPECT_EQ(tail.error.find_first_of("\x1b\r\n"), std::string::npos) << c.why << ": no control byte in the message";
      EXPECT_EQ(tail.bytes, "") << c.why;
    }
  }
}

TEST(CommandTail, OnlyBytesAbove32AreParameters) {
  EXPECT_TRUE(tail_has_parameters("R05 P000\r"));
  EXPECT_TRUE(tail_has_parameters("\x01\x7f"));
  EXPECT_FALSE(tail_has_parameters(" \r"));
  EXPECT_FALSE(tail_has_parameters("\n\x1b\t"));
  EXPECT_FALSE(tail_has_parameters(std::string(3, '\0')));
  EXPECT_FALSE(tail_has_parameters(""));
}

}  // namespace
}  // namespace pigmento::front
