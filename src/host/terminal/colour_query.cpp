/*
 * Turns colour questions into terminal queries and picks the colours out of whatever the terminal
 * sends back. The bytes of question_bytes go out first, replies are gathered until
 * answers_complete sees the closing device-attributes reply, and parse_answers then reads the
 * whole buffer. It cuts the buffer into OSC bodies and hands each to take_answer, which files a
 * colour only if its code, index and value all parse. No state is kept between calls, so a reply
 * that arrives in pieces has to be collected by the caller.
 */
#include "host/terminal/colour_query.h"

#include <cstdint>

namespace pigmento::terminal {

namespace {

constexpr char kEsc = '\x1b', kBel = '\a';

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One channel of 1-4 hex digits, scaled to 0-255 as X11 scales it.
std::optional<uint8_t> parse_channel(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + uint32_t(d);
  }
  // The largest value that many digits can hold: 15, 255, 4095 or 65535. Adding half of it rounds
  // to nearest, so the single digit 8 gives (8 * 255 + 7) / 15 = 136, the same as 88 in two
  // digits.
  const uint32_t max = (1u << (4 * digits.size())) - 1;
  return uint8_t((value * 255 + max / 2) / max);
}

// A decimal number that is the whole of `text`.
std::optional<int> parse_number(std::string_view text) {
  // Three digits are enough for every code and index used here, and the limit keeps v below 1000,
  // so it cannot overflow.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A body that does not parse leaves `answers` as it was, and a later valid answer for the same
// colour replaces an earlier one.
void take_answer(std::string_view body, ColourAnswers& answers) {
  const size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::optional<int> code = parse_number(body.substr(0, semicolon));
  std::string_view rest = body.substr(semicolon + 1);
  if (code == 4) {
    const size_t next = rest.find(';');
    if (next == std::string_view::npos) return;  // no index: whose colour is it?
    const std::optional<int> index = parse_number(rest.substr(0, next));
    const std::optional<Rgb> rgb = parse_rgb_colour(rest.substr(next + 1));
    // parse_number takes no sign, so only the upper bound of the array needs a test.
    if (index && *index < 16 && rgb) answers.colour[*index] = rgb;
  } else if (code == int(DefaultColour::kForeground)) {
    if (auto rgb = parse_rgb_colour(rest)) answers.foreground = rgb;
  } else if (code == int(DefaultColour::kBackground)) {
    if (auto rgb = parse_rgb_colour(rest)) answers.background = rgb;
  }
}

}  // namespace

bool ColourQuestions::any() const {
  for (bool c : colour)
    if (c) return true;
  return foreground || background;
}

std::string question_bytes(const ColourQuestions& questions) {
  // With nothing to ask, the device-attributes request is left out too, so no reply will come to
  // wait for.
  if (!questions.any()) return {};
  std::string out;
  for (int i = 0; i < 16; ++i)
    if (questions.colour[i]) out += osc_query_colour(i);
  if (questions.foreground) out += osc_query_default(DefaultColour::kForeground);
  if (questions.background) out += osc_query_default(DefaultColour::kBackground);
  out += kDeviceAttributesRequest;
  return out;
}

bool answers_complete(std::string_view replies) {
  // Other replies can begin with CSI ? as well, for example a mode report ending in $y; those fail
  // the test for c and the search moves on.
  for (size_t at = replies.find("\x1b[?"); at != std::string_view::npos; at = replies.find("\x1b[?", at + 1)) {
    size_t i = at + 3;
    while (i < replies.size() && ((replies[i] >= '0' && replies[i] <= '9') || replies[i] == ';')) ++i;
    if (i < replies.size() && replies[i] == 'c') return true;
  }
  return false;
}

std::optional<Rgb> parse_rgb_colour(std::string_view text) {
  if (text.substr(0, 4) != "rgb:") return std::nullopt;
  text.remove_prefix(4);
  std::optional<uint8_t> channel[3];
  for (int c = 0; c < 3; ++c) {
    // The last channel takes all the remaining text, so a fourth part as in rgb:ff/80/00/1 puts a
    // slash among the digits and the colour is refused.
    const size_t slash = c < 2 ? text.find('/') : text.size();
    if (slash == std::string_view::npos) return std::nullopt;
    channel[c] = parse_channel(text.substr(0, slash));
    if (!channel[c]) return std::nullopt;
    text.remove_prefix(c < 2 ? slash + 1 : slash);
  }
  return Rgb{*channel[0], *channel[1], *channel[2]};
}

ColourAnswers parse_answers(std::string_view replies) {
  ColourAnswers answers;
  size_t at = 0;
  // A lone ESC is left in place for the next search, since it may itself open the next OSC.
  while ((at = replies.find("\x1b]", at)) != std::string_view::npos) {
    const size_t start = at + 2;
    size_t end = start;
    while (end < replies.size() && replies[end] != kBel && replies[end] != kEsc) ++end;
    if (end >= replies.size()) break;  // cut short: no answer
    take_answer(replies.substr(start, end - start), answers);
    // BEL and ESC \ end it; a lone ESC is the start of what follows.
    at = replies[end] == kEsc && end + 1 < replies.size() && replies[end + 1] == '\\' ? end + 2
         : replies[end] == kBel                                                    ? end + 1
                                                                                   : end;
  }
  return answers;
}

}  // namespace pigmento::terminal
