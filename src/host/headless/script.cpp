// The input script language: events, and key names translated onto the PC's
// keyboard (front/pc/keyboard.h), which gives their character and scan code.
#include "host/headless/script.h"

#include <cctype>
#include <cstring>

#include "front/pc/keyboard.h"
#include "pc/emu/cp437.h"
#include "pc/emu/message_text.h"

namespace pigmento::headless {

namespace {

// A word of the script in a message: a script may hold any bytes.
std::string quoted(const std::string& word) { return "\"" + emu::message_text(word) + "\""; }

// A key name may carry the prefixes Shift-, Ctrl- and Alt- (any case),
// which front::named_key takes or refuses.
struct Prefix {
  const char* text;
  front::Modifier modifier;
};
// The order here has no effect on the result, because modified_key goes through the list again
// after each match.
constexpr Prefix kPrefixes[] = {{"Shift-", front::kShift}, {"Ctrl-", front::kCtrl}, {"Alt-", front::kAlt}};

// tolower is undefined for negative values, and a script may hold bytes above 127, hence the casts
// to unsigned char.
bool equal_ignoring_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool is_ctrl_break(const std::string& name) { return equal_ignoring_case(name, "Ctrl-Break"); }

// A key name with its modifier prefixes: a named key, or a letter with
// Ctrl or Alt ("Ctrl-A", "alt-p").
std::optional<uint16_t> modified_key(std::string name) {
  unsigned modifiers = front::kNoModifier;
  // Passes repeat until one strips nothing, so prefixes may come in any order. "alt-Ctrl-x" loses
  // "alt-" in the first pass and "Ctrl-" in the second, leaving "x" with both modifiers set.
  for (bool again = true; again;) {
    again = false;
    for (const Prefix& p : kPrefixes) {
      const size_t n = std::strlen(p.text);
      // Something must remain after the prefix, so a bare "Ctrl-" is looked up whole and the name
      // never becomes empty.
      if (name.size() > n && equal_ignoring_case(name.substr(0, n), p.text)) {
        modifiers |= p.modifier;
        name.erase(0, n);
        again = true;
      }
    }
  }
  std::optional<front::PcKey> key;
  if (name.size() == 1) {
    key = front::modified_letter(name[0], modifiers);
  } else if (const auto named = front::key_named(name)) {
    key = front::named_key(*named, modifiers);
  }
  if (!key) return std::nullopt;
  return key->code;
}

bool parse_number(const std::string& word, uint64_t max, uint64_t& value) {
  // Nineteen digits cannot overflow: the largest such number, 9999999999999999999, is below 2^64.
  // `value` may have changed even when the answer is false.
  if (word.empty() || word.size() > 19) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  return value <= max;
}

// A run of blanks counts as one separator, so no word is empty and the argument counts in
// parse_event are exact.
std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

constexpr uint64_t kMaxWaitMs = 1000ull * 3600 * 24 * 365;  // a year of virtual time
// This must fit the 32 bits of Event::polls, into which parse_event casts the number.
constexpr uint64_t kMaxPolls = 1000000000;

// One event line, without its line end and leading blanks, not blank, not
// a comment.
void parse_event(const std::string& line, const std::string& file, int line_no,
                 std::vector<Event>& events) {
  // The lambda returns void but always throws. The code after each call depends on that, for
  // example when it dereferences `key` or uses `cp`.
  const auto fail = [&](const std::string& message) -> void { throw ScriptError(file, line_no, message); };
  const size_t verb_end = line.find_first_of(" \t");
  const std::string verb = line.substr(0, verb_end);
  // Exactly one blank is taken off after the verb. `text` types everything that follows, so a
  // second blank there is a character to type, while the other verbs split the rest into words.
  const std::string rest = verb_end == std::string::npos ? std::string() : line.substr(verb_end + 1);
  const std::vector<std::string> args = split_words(rest);
  Event event;
  event.line = line_no;

  if (verb == "key") {
    if (args.size() != 1) fail("`key` takes one key name: key Enter, key a, key Alt-P");
    // Ctrl-Break is tested before the key lookup because it is an event of its own kind, which the
    // feeder passes to press_ctrl_break and not to the keyboard buffer.
    if (is_ctrl_break(args[0])) {
      event.kind = Event::Kind::CtrlBreak;
    } else {
      const auto key = key_by_name(args[0]);
      if (!key) fail("unknown key name " + quoted(args[0]));
      event.key = *key;
    }
    events.push_back(event);
  } else if (verb == "text") {
    if (verb_end == std::string::npos || rest.empty()) fail("`text` takes the characters to type");
    // Each character becomes a key event with the same line number: `text ab` adds two.
    for (size_t pos = 0; pos < rest.size();) {
      const int32_t cp = emu::next_utf8(rest, pos);
      if (cp < 0) fail("`text` is not valid UTF-8");
      const int byte = emu::unicode_to_cp437(char32_t(cp));
      // Byte 0 is refused along with -1. The pictures of the control bytes pass here, though
      // key_by_name refuses them.
      if (byte <= 0) {
        std::string ch;
        emu::append_utf8(ch, char32_t(cp));
        fail("`text`: " + quoted(ch) + " has no code page 437 character");
      }
      event.key = front::typed_character(char32_t(cp))->code;
      events.push_back(event);
    }
  } else if (verb == "click" || verb == "hold") {
    const bool hold = verb == "hold";
    const size_t want = hold ? 4 : 3;
    const std::string form = hold ? "hold left|right COL ROW N" : "click left|right|both COL ROW";
    if (args.size() != want) fail("`" + verb + "` takes " + form);
    // Buttons are a bit mask: 1 is left, 2 is right, 3 is both.
    if (args[0] == "left") event.buttons = 1;
    else if (args[0] == "right") event.buttons = 2;
    else if (args[0] == "both" && !hold) event.buttons = 3;
    else fail("`" + verb + "`: unknown button " + quoted(args[0]) + " (" + form + ")");
    // A click keeps polls at 1, so the program sees the button down for one read. Zero must not
    // get through: the feeder subtracts one from it, which would wrap around.
    uint64_t col = 0, row = 0, polls = 1;
    if (!parse_number(args[1], 80, col) || col < 1) fail("`" + verb + "`: the column must be 1 to 80, not " + quoted(args[1]) + "");
    if (!parse_number(args[2], 50, row) || row < 1) fail("`" + verb + "`: the row must be 1 to 50, not " + quoted(args[2]) + "");
    if (hold && (!parse_number(args[3], kMaxPolls, polls) || polls < 1))
      fail("`hold`: the number of polls must be 1 or more, not " + quoted(args[3]) + "");
    event.kind = Event::Kind::Pointer;
    // Script cells count from 1, pointer positions from 0 in steps of 8 for each cell. Column 80
    // gives 632 and row 25 gives 192.
    event.x = uint16_t((col - 1) * 8);
    event.y = uint16_t((row - 1) * 8);
    event.polls = uint32_t(polls);
    events.push_back(event);
  } else if (verb == "move") {
    if (args.size() != 2) fail("`move` takes COL ROW");
    uint64_t col = 0, row = 0;
    if (!parse_number(args[0], 80, col) || col < 1) fail("`move`: the column must be 1 to 80, not " + quoted(args[0]));
    if (!parse_number(args[1], 50, row) || row < 1) fail("`move`: the row must be 1 to 50, not " + quoted(args[1]) + "");
    event.kind = Event::Kind::Pointer;
    event.x = uint16_t((col - 1) * 8);
    event.y = uint16_t((row - 1) * 8);
    events.push_back(event);
  } else if (verb == "wait") {
    uint64_t ms = 0;
    if (args.size() != 1 || !parse_number(args[0], kMaxWaitMs, ms))
      fail("`wait` takes a number of milliseconds");
    event.kind = Event::Kind::Wait;
    // Waits that follow each other add up in the feeder: `wait 100` and `wait 50` delay the next
    // event by 150 ms.
    event.ms = ms;
    events.push_back(event);
  } else {
    fail("unknown event " + quoted(verb) + " (key, text, click, hold, move, wait)");
  }
}

// Leading blanks go; a trailing carriage return goes (scripts written on DOS).
std::string clean_line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A line of blanks comes back empty, which the callers skip. Trailing blanks stay, since they
  // may belong to a `text` event.
  const size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

std::optional<uint16_t> key_by_name(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A single character (UTF-8): its key.
  size_t pos = 0;
  // The name counts as a single character only if decoding ends exactly at its end. "Enter"
  // decodes its first letter, stops short and goes on to modified_key, as does malformed UTF-8.
  const int32_t cp = emu::next_utf8(name, pos);
  if (cp >= 0 && pos == name.size()) {
    if (cp < 0x80) {
      if (cp < 0x21 || cp > 0x7E) return std::nullopt;  // blanks and controls have names
      return front::typed_byte(uint8_t(cp)).code;
    }
    const int byte = emu::unicode_to_cp437(char32_t(cp));
    // Comparing with 128 also catches the -1 for no character. For example, é is byte 130 and
    // passes.
    if (byte < 128) return std::nullopt;  // not in code page 437, or a control's picture
    return front::typed_byte(uint8_t(byte)).code;
  }
  return modified_key(name);
}

std::vector<Event> parse_script(const std::string& text, const std::string& file) {
  std::vector<Event> events;
  int line_no = 0;
  size_t start = 0;
  // The test includes equality so that an empty text or one ending in a newline gives a last empty
  // line, which is skipped. A last line without a newline is read in full, and `start` then moves
  // past the end.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Blank lines and comments are counted too, so the numbers in messages match the file.
    ++line_no;
    const std::string line = clean_line(text.substr(start, end - start));
    if (!line.empty() && line[0] != '#') parse_event(line, file, line_no, events);
    start = end + 1;
  }
  return events;
}

// Each semicolon separates events, even inside `text`, so this form cannot type one. Messages give
// the number of the part, from 1, in place of a line.
std::vector<Event> parse_inline_script(const std::string& text) {
  std::vector<Event> events;
  int index = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    ++index;
    // Unlike in a file, trailing blanks go as well: `text hi ; key Enter` types "hi" with no blank
    // after it.
    std::string part = clean_line(text.substr(start, end - start));
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.pop_back();
    if (!part.empty() && part[0] != '#') parse_event(part, "--keys", index, events);
    start = end + 1;
  }
  return events;
}

}  // namespace pigmento::headless
