// A host's message as a terminal shows it: wrapped at blanks to the width
// (at most 80 columns, UTF-8 characters counted as one), its control bytes
// escaped, its own line breaks kept.
#include "front/services/message_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pigmento::front {
namespace {

using Lines = std::vector<std::string>;

TEST(MessageLines, WrappedAtBlanksEscapedAndCut) {
  // Up to "give" this is 77 columns; " parameters" would make it 88, so the break falls before
  // that word.
  const std::string long_words = "pigmento: the colour chart needs a terminal (standard input and output); give "
                                 "parameters to run without one (see pigmento --help)";
  struct Case {
    std::string message;
    // A limit, not a promise: 200 gives the same lines as 80, while widths below 80 are used as
    // they are.
    int width;
    // The blank at a break belongs to neither line. With width 5, three letters, a blank and two
    // letters need 6 columns, so the line breaks at the blank. Each of those letters is two bytes
    // in UTF-8, so counting bytes would already cut inside the first word.
    Lines lines;
    const char* what;
  } const kCases[] = {
      {"pigmento: short", 80, {"pigmento: short"}, "a short message stays one line"},
      {long_words, 80,
       {"pigmento: the colour chart needs a terminal (standard input and output); give",
        "parameters to run without one (see pigmento --help)"},
       "over 80 columns: broken at the last blank that fits"},
      {long_words, 200,
       {"pigmento: the colour chart needs a terminal (standard input and output); give",
        "parameters to run without one (see pigmento --help)"},
       "a wider terminal still gets 80 columns"},
      {"unknown option --x\x1b[31m!", 80, {"unknown option --x\\x1B[31m!"}, "an escape byte written as \\x1B"},
      {"the save C:\\TINTS.BAT failed", 80, {"the save C:\\TINTS.BAT failed"}, "a DOS path's backslash kept"},
      {"\u00C4\u00C4\u00C4 \u00C4\u00C4", 5, {"\u00C4\u00C4\u00C4", "\u00C4\u00C4"}, "a character is a column, not bytes"},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, "a word longer than a line is cut"},
      {"\u00C4\u00C4\u00C4\u00C4\u00C4", 2, {"\u00C4\u00C4", "\u00C4\u00C4", "\u00C4"}, "and cut between characters"},
      {"one\ntwo", 80, {"one", "two"}, "its own lines kept"},
  };
  // Whole lists are compared, so a stray empty line at the end would fail too.
  for (const Case& c : kCases) EXPECT_EQ(message_lines(c.message, c.width), c.lines) << c.what;
}

}  // namespace
}  // namespace pigmento::front
