// The input script language: events, key names and the US PC keyboard's
// character and scan code for each.
#include "host/headless/script.h"

#include <cctype>
#include <cstring>

#include "pc/emu/cp437.h"
#include "pc/emu/message_text.h"

namespace pigmento::headless {

namespace {

// A word of the script in a message: a script may hold any bytes.
std::string quoted(const std::string& word) { return "\"" + emu::message_text(word) + "\""; }

// Scan codes of the US keyboard's typing keys, by unshifted and shifted
// character (set 1, as the keyboard BIOS reports them).
struct TypingKey {
  // Set 1 make code; it becomes the high byte of a key value.
  uint8_t scan;
  // Letters must stand as capitals in `shifted`, because letter_scan searches only that column.
  // The space bar has the same character in both.
  char plain, shifted;
};
constexpr TypingKey kTypingKeys[] = {
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'},  {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'},  {0x0A, '9', '('},
    {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'},  {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},  {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x2B, '\\', '|'}, {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'},
    {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Finds the scan code of a capital letter through the shifted column. Both callers pass only A to
// Z, which are all in the table, so the 0 at the end is not reached for them.
uint8_t letter_scan(char upper) {
  for (const TypingKey& k : kTypingKeys)
    if (k.shifted == upper) return k.scan;
  return 0;
}

// The named keys: scan code x 256 + character.
struct NamedKey {
  const char* name;
  // The high byte is the scan code and the low byte the character. Enter is 0x1C0D: scan 0x1C,
  // character 13. Keys that type nothing, such as Up (0x4800), have a low byte of 0.
  uint16_t key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D},      {"Esc", 0x011B},        {"Tab", 0x0F09},       {"Shift-Tab", 0x0F00},
    {"Backspace", 0x0E08},  {"Ctrl-Backspace", 0x0E7F}, {"Space", 0x3920}, {"Up", 0x4800},
    {"Down", 0x5000},       {"Left", 0x4B00},       {"Right", 0x4D00},     {"Home", 0x4700},
    {"End", 0x4F00},        {"PgUp", 0x4900},       {"PgDn", 0x5100},      {"Ins", 0x5200},
    {"Del", 0x5300},        {"Ctrl-Left", 0x7300},  {"Ctrl-Right", 0x7400}, {"Ctrl-Home", 0x7700},
    {"Ctrl-End", 0x7500},   {"F1", 0x3B00},         {"F2", 0x3C00},        {"F3", 0x3D00},
    {"F4", 0x3E00},         {"F5", 0x3F00},         {"F6", 0x4000},        {"F7", 0x4100},
    {"F8", 0x4200},         {"F9", 0x4300},         {"F10", 0x4400},
};

// Compares lengths first, so a prefix never matches a longer name. The casts to unsigned char are
// needed because std::tolower is undefined for negative values, and a script may hold bytes above
// 127.
bool equal_ignoring_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool is_ctrl_break(const std::string& name) { return equal_ignoring_case(name, "Ctrl-Break"); }

// "Alt-X" / "Ctrl-X" with a letter X of either case.
std::optional<uint16_t> modified_letter(const std::string& name) {
  for (const bool alt : {true, false}) {
    const std::string prefix = alt ? "Alt-" : "Ctrl-";
    // The exact length leaves room for one character after the prefix, so longer names such as
    // Ctrl-Left are not taken for letters here.
    if (name.size() != prefix.size() + 1 || !equal_ignoring_case(name.substr(0, prefix.size()), prefix.c_str()))
      continue;
    const char letter = char(std::toupper(static_cast<unsigned char>(name.back())));
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    const uint16_t scan = letter_scan(letter);
    // Alt gives character 0, Ctrl gives 1 to 26: Alt-P is 0x1900, Ctrl-C is 0x2E03. Ctrl keeps the
    // letter's own scan code, so Ctrl-M is 0x320D and stays distinct from Enter, 0x1C0D.
    return uint16_t(scan << 8 | (alt ? 0 : letter - 'A' + 1));
  }
  return std::nullopt;
}

// Accepts decimal digits only, without sign or blanks, and checks the upper limit; callers check
// the lower one. On failure `value` may already hold a partial number.
bool parse_number(const std::string& word, uint64_t max, uint64_t& value) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the loop below
  // cannot overflow. Leading zeros count towards the limit.
  if (word.empty() || word.size() > 19) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  return value <= max;
}

std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Trailing blanks leave an empty stretch at the end, which must not become a word, since
    // callers check the exact number of arguments.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// The ull suffix makes the whole product 64-bit; 31536000000 would overflow an int.
constexpr uint64_t kMaxWaitMs = 1000ull * 3600 * 24 * 365;  // a year of virtual time
// Small enough for the 32-bit Event::polls.
constexpr uint64_t kMaxPolls = 1000000000;

// One event line, without its line end and leading blanks, not blank, not
// a comment.
void parse_event(const std::string& line, const std::string& file, int line_no,
                 std::vector<Event>& events) {
  // Always throws, so the code after a failed check can rely on the check having held.
  const auto fail = [&](const std::string& message) -> void { throw ScriptError(file, line_no, message); };
  const size_t verb_end = line.find_first_of(" \t");
  const std::string verb = line.substr(0, verb_end);
  // Only the one blank after the verb is dropped. `text` types all that follows, so a second blank
  // there is a typed space.
  const std::string rest = verb_end == std::string::npos ? std::string() : line.substr(verb_end + 1);
  const std::vector<std::string> args = split_words(rest);
  // The kind starts as Key, which the `key` and `text` branches rely on without setting it.
  Event event;
  event.line = line_no;

  if (verb == "key") {
    if (args.size() != 1) fail("`key` takes one key name: key Enter, key a, key Alt-P");
    // Tested before key_by_name, which has no key value for it and would report an unknown name.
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
    for (size_t pos = 0; pos < rest.size();) {
      const int32_t cp = emu::next_utf8(rest, pos);
      if (cp < 0) fail("`text` is not valid UTF-8");
      const int byte = emu::unicode_to_cp437(char32_t(cp));
      // Zero is refused along with negative results, so no `text` character becomes a key value of
      // 0.
      if (byte <= 0) {
        std::string ch;
        emu::append_utf8(ch, char32_t(cp));
        fail("`text`: " + quoted(ch) + " has no code page 437 character");
      }
      // The pictures of the control bytes are typed on the keypad, with Alt.
      event.key = cp >= 0x80 && (byte < 32 || byte == 127) ? uint16_t(byte)
                                                           : key_for_character(uint8_t(byte));
      // The same Event is copied in for each character with only its key changed. A smiley (byte
      // 1) gets key 0x0001 with no scan code, where key_for_character would give Ctrl-A, 0x1E01.
      events.push_back(event);
    }
  } else if (verb == "click" || verb == "hold") {
    const bool hold = verb == "hold";
    const size_t want = hold ? 4 : 3;
    const std::string form = hold ? "hold left|right COL ROW N" : "click left|right|both COL ROW";
    if (args.size() != want) fail("`" + verb + "` takes " + form);
    // Buttons are bits, so both is 1 + 2 = 3. `hold both` falls through to the error.
    if (args[0] == "left") event.buttons = 1;
    else if (args[0] == "right") event.buttons = 2;
    else if (args[0] == "both" && !hold) event.buttons = 3;
    else fail("`" + verb + "`: unknown button " + quoted(args[0]) + " (" + form + ")");
    // A click keeps this default of one poll; only `hold` reads a count.
    uint64_t col = 0, row = 0, polls = 1;
    if (!parse_number(args[1], 80, col) || col < 1) fail("`" + verb + "`: the column must be 1 to 80, not " + quoted(args[1]) + "");
    if (!parse_number(args[2], 50, row) || row < 1) fail("`" + verb + "`: the row must be 1 to 50, not " + quoted(args[2]) + "");
    if (hold && (!parse_number(args[3], kMaxPolls, polls) || polls < 1))
      fail("`hold`: the number of polls must be 1 or more, not " + quoted(args[3]) + "");
    event.kind = Event::Kind::Pointer;
    // Cells count from 1 and are 8 units wide and high, so column 80 gives x = 632 and row 50
    // gives y = 392.
    event.x = uint16_t((col - 1) * 8);
    event.y = uint16_t((row - 1) * 8);
    event.polls = uint32_t(polls);
    events.push_back(event);
  } else if (verb == "move") {
    if (args.size() != 2) fail("`move` takes COL ROW");
    uint64_t col = 0, row = 0;
    if (!parse_number(args[0], 80, col) || col < 1) fail("`move`: the column must be 1 to 80, not " + quoted(args[0]));
    if (!parse_number(args[1], 50, row) || row < 1) fail("`move`: the row must be 1 to 50, not " + quoted(args[1]) + "");
    // Buttons and polls keep their zeros, which is what tells a move from a click.
    event.kind = Event::Kind::Pointer;
    event.x = uint16_t((col - 1) * 8);
    event.y = uint16_t((row - 1) * 8);
    events.push_back(event);
  } else if (verb == "wait") {
    uint64_t ms = 0;
    if (args.size() != 1 || !parse_number(args[0], kMaxWaitMs, ms))
      fail("`wait` takes a number of milliseconds");
    event.kind = Event::Kind::Wait;
    event.ms = ms;
    events.push_back(event);
  } else {
    fail("unknown event " + quoted(verb) + " (key, text, click, hold, move, wait)");
  }
}

// Leading blanks go; a trailing carriage return goes (scripts written on DOS).
std::string clean_line(std::string line) {
  // The carriage return must go first, or a line holding nothing else would not count as blank.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t start = line.find_first_not_of(" \t");
  // Trailing blanks stay, because `text` in a script file types them.
  return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

uint16_t key_for_character(uint8_t ch) {
  // These codes come before the Ctrl-letter rule because 8, 9, 10 and 13 also lie in 1 to 26: Tab
  // would otherwise come out as Ctrl-I, 0x1709.
  switch (ch) {
    case 8: return 0x0E08;    // Backspace
    case 127: return 0x0E7F;  // Ctrl-Backspace
    case 9: return 0x0F09;    // Tab
    case 13: return 0x1C0D;   // Enter
    case 27: return 0x011B;   // Esc
    case 10: return 0x1C0A;   // Ctrl-Enter
    default: break;
  }
  // Code 3 becomes 'C', scan 0x2E, giving 0x2E03.
  if (ch >= 1 && ch <= 26) return uint16_t(letter_scan(char('A' + ch - 1)) << 8 | ch);  // Ctrl-letter
  for (const TypingKey& k : kTypingKeys)
    if (k.plain == char(ch) || k.shifted == char(ch)) return uint16_t(k.scan << 8 | ch);
  return ch;  // typed on the keypad with Alt held: no scan code
}

std::optional<uint16_t> key_by_name(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A single character (UTF-8): its key.
  size_t pos = 0;
  const int32_t cp = emu::next_utf8(name, pos);
  // The whole name must be one character, so `a` is taken here and `Alt-A` goes on to the names
  // below. Case counts here: `a` is 0x1E61, `A` is 0x1E41.
  if (cp >= 0 && pos == name.size()) {
    if (cp < 0x80) {
      if (cp < 0x21 || cp > 0x7E) return std::nullopt;  // blanks and controls have names
      return key_for_character(uint8_t(cp));
    }
    const int byte = emu::unicode_to_cp437(char32_t(cp));
    // Also catches a negative result, before the cast to a byte could hide it.
    if (byte < 128) return std::nullopt;  // not in code page 437, or a control's picture
    return key_for_character(uint8_t(byte));
  }
  for (const NamedKey& k : kNamedKeys)
    if (equal_ignoring_case(name, k.name)) return k.key;
  return modified_letter(name);
}

std::vector<Event> parse_script(const std::string& text, const std::string& file) {
  std::vector<Event> events;
  int line_no = 0;
  size_t start = 0;
  // With <= the text after the last newline is still visited, even when empty. The last step sets
  // start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Blank lines and comments are counted too, so errors give the line as an editor shows it.
    ++line_no;
    const std::string line = clean_line(text.substr(start, end - start));
    if (!line.empty() && line[0] != '#') parse_event(line, file, line_no, events);
    start = end + 1;
  }
  return events;
}

std::vector<Event> parse_inline_script(const std::string& text) {
  std::vector<Event> events;
  int index = 0;
  size_t start = 0;
  while (start <= text.size()) {
    // The split comes before any parsing, so `text a;b` is two parts, `text a` and `b`, and a #
    // hides only its own part.
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    // Empty parts count as well: in `key a;;key b` the last event is number 3.
    ++index;
    std::string part = clean_line(text.substr(start, end - start));
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.pop_back();
    if (!part.empty() && part[0] != '#') parse_event(part, "--keys", index, events);
    start = end + 1;
  }
  return events;
}

}  // namespace pigmento::headless
