// A host's message as the lines a terminal shows: nothing in it can move
// the cursor or change colours, and no line is wider than the terminal
// (at most 80 columns, where a message is read after the run too). The
// terminal's and headless host's standard error and the page's notices
// use the same rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pigmento::front {

// The widest a message line is, whatever the terminal.
inline constexpr int kMessageColumns = 80;

// `text` in lines of at most `width` characters (UTF-8 characters, each a
// column), broken at blanks; a word longer than a line is cut.
std::vector<std::string> wrap_text(std::string_view text, int width);

// `message` with its control bytes escaped (emu::control_bytes_escaped),
// each of its lines ('\n') wrapped to `width` (at most kMessageColumns).
std::vector<std::string> message_lines(std::string_view message, int width = kMessageColumns);

}  // namespace pigmento::front
