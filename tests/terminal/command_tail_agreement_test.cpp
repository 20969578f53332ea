// The headless and the terminal host turn a parameter into the same DOS
// command tail, or refuse it alike: both read UTF-8 with the one strict
// decoder and map it with the one code page 437 table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/headless/session.h"
#include "host/terminal/options.h"

namespace {

std::optional<std::string> headless_tail(const std::string& parameter) {
  try {
    return pigmento::headless::command_tail({parameter});
  } catch (const pigmento::headless::OptionError&) {
    return std::nullopt;
  }
}

std::optional<std::string> terminal_tail(const std::string& parameter) {
  std::string error;
  std::string tail = pigmento::terminal::command_tail({parameter}, &error);
  if (!error.empty()) return std::nullopt;
  return tail;
}

TEST(CommandTail, BothHostsGiveTheSameBytesForAParameter) {
  struct Case {
    std::string parameter;
    std::optional<std::string> tail;  // nullopt: refused
    const char* why;
  } const kCases[] = {
      {"R05", "R05", "ASCII"},
      {"$CAF\xC3\x89.BAT", "$CAF\x90.BAT", "E acute is 90h"},
      {"X\xE2\x98\xBA", std::string("X\x01"), "the smiling face is the picture of 01h"},
      {"X\xE2\x99\xA5", std::string("X\x03"), "the heart, 03h"},
      {"X\xE2\x8C\x82", "X\x7F", "the house, 7Fh"},
      {"X\x7F", "X\x7F", "DEL itself"},
      {"X\xC2\xA0", "X\xFF", "the no-break space, FFh"},
      {"X\xE2\x82\xAC", std::nullopt, "the euro sign has no byte"},
      {"X\xC1\x81", std::nullopt, "an overlong A is no character"},
      {"X\xE0\x80\xAF", std::nullopt, "nor an overlong slash"},
      {"X\xED\xA0\x80", std::nullopt, "nor a surrogate"},
      {"X\xF4\x90\x80\x80", std::nullopt, "nor a code point above U+10FFFF"},
      {"X\xE2\x98", std::nullopt, "nor a sequence cut short"},
      {"X\xFF", std::nullopt, "nor a byte UTF-8 never uses"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(headless_tail(c.parameter), c.tail) << "headless: " << c.why;
    EXPECT_EQ(terminal_tail(c.parameter), c.tail) << "terminal: " << c.why;
  }
}

}  // namespace
