#include "host/terminal/input.h"

#include <tickit.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/emu/cp437.h"

namespace pigmento::terminal {

namespace {

// libtickit 0.4.3 takes the terminfo key_mouse string (kmous=\E[< in recent
// xterm entries) for a key prefix; SGR mouse reports then decode as a key
// and stray characters. Hiding it lets its own mouse parser see them.
//
// libtickit also insists on output capabilities (cursor_address and more)
// that a bare terminal type lacks, and aborts without them. Its output is
// never used here, so a stand-in fills each missing one; key strings are
// left as the terminal type has them.
const char* adjust_terminfo(const char* name, const char* value, void*) {
  if (std::strcmp(name, "key_mouse") == 0) return nullptr;
  if (value == nullptr && std::strncmp(name, "key_", 4) != 0) return "\x1b[m";
  return value;
}
const TickitTermBuilder::TickitTerminfoHook kTerminfoHook = {adjust_terminfo, nullptr};

void discard_output(TickitTerm*, const char*, size_t, void*) {}

constexpr char kEsc = '\x1b';

// libtickit's mouse buttons: 1 left, 2 middle, 3 right.
uint16_t driver_button(int tickit_button) {
  switch (tickit_button) {
    case 1: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// Whether the terminfo database has an entry for `name`, where the
// curses library looks for one. libtickit given an unknown terminal type
// fails (and loses memory on the way), so it is asked only for known ones.
bool terminfo_has(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  std::vector<std::string> folders;
  if (const char* t = std::getenv("TERMINFO")) folders.push_back(t);
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::string all = dirs;
    for (size_t at = 0; at <= all.size();) {
      size_t colon = all.find(':', at);
      if (colon == std::string::npos) colon = all.size();
      folders.push_back(colon > at ? all.substr(at, colon - at) : std::string("/usr/share/terminfo"));
      at = colon + 1;
    }
  }
  for (const char* f : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) folders.emplace_back(f);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : folders)
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
      if (access((folder + "/" + sub + "/" + name).c_str(), R_OK) == 0) return true;
  return false;
}

}  // namespace

InputDecoder::InputDecoder(const char* termtype) {
  std::string type = termtype != nullptr ? termtype : "";
  if (!terminfo_has(type)) type = "xterm";  // unknown terminal type: the xterm keys
  TickitTermBuilder builder{};
  builder.termtype = type.c_str();
  builder.open = TickitTermBuilder::TICKIT_NO_OPEN;
  builder.output_func = discard_output;
  builder.ti_hook = &kTerminfoHook;
  term_ = tickit_term_build(&builder);
  if (term_ == nullptr) return;  // no terminfo at all: no keys either
  tickit_term_set_utf8(term_, true);
  tickit_term_bind_event(term_, TICKIT_TERM_ON_KEY, TickitBindFlags(0),
                         reinterpret_cast<TickitTermEventFn*>(&InputDecoder::on_key), this);
  tickit_term_bind_event(term_, TICKIT_TERM_ON_MOUSE, TickitBindFlags(0),
                         reinterpret_cast<TickitTermEventFn*>(&InputDecoder::on_mouse), this);
}

InputDecoder::~InputDecoder() {
  if (term_ != nullptr) tickit_term_unref(term_);
}

int InputDecoder::on_key(TickitTerm*, int flags, void* info, void* self) {
  if ((flags & TICKIT_EV_FIRE) == 0) return 0;
  auto* decoder = static_cast<InputDecoder*>(self);
  auto* key = static_cast<TickitKeyEventInfo*>(info);
  std::optional<PcKey> pc;
  if (key->type == TICKIT_KEYEV_TEXT) {
    const std::string_view text(key->str);
    size_t at = 0;
    const int32_t cp = text.empty() ? -1 : emu::next_utf8(text, at);
    if (cp >= 0) pc = front::typed_character(char32_t(cp));
  } else if (const std::optional<ViewScroll> scroll = view_scroll_for_name(key->str)) {
    InputEvent e;
    e.kind = InputEvent::Kind::kScroll;
    e.scroll = *scroll;
    decoder->events_.push_back(e);
    return 1;
  } else {
    pc = pc_key_for_name(key->str);
  }
  if (pc) decoder->events_.push_back({InputEvent::Kind::kKey, *pc});
  return 1;
}

int InputDecoder::on_mouse(TickitTerm*, int flags, void* info, void* self) {
  if ((flags & TICKIT_EV_FIRE) == 0) return 0;
  auto* decoder = static_cast<InputDecoder*>(self);
  auto* mouse = static_cast<TickitMouseEventInfo*>(info);
  // libtickit gives a report it has no type for (the horizontal wheel,
  // buttons 66 and 67) the type -1, which no enumerator holds: read as a
  // number, never as the enumeration.
  int type;
  static_assert(sizeof type == sizeof mouse->type);
  std::memcpy(&type, &mouse->type, sizeof type);
  // Terminals count cells from 1; a report of cell 0 is malformed.
  if (mouse->line < 0 || mouse->col < 0) return 1;
  if (type == TICKIT_MOUSEEV_WHEEL) {
    InputEvent e;
    e.kind = InputEvent::Kind::kWheel;
    e.line = mouse->line;
    e.column = mouse->col;
    e.notches = mouse->button == TICKIT_MOUSEWHEEL_UP ? -1 : 1;
    decoder->events_.push_back(e);
    return 1;
  }
  uint16_t button = driver_button(mouse->button);
  switch (type) {
    case TICKIT_MOUSEEV_PRESS: decoder->buttons_ |= button; break;
    case TICKIT_MOUSEEV_RELEASE: decoder->buttons_ &= uint16_t(~button); break;
    case TICKIT_MOUSEEV_DRAG: break;
    default: return 1;  // the horizontal wheel and the rest: the PC's two-button mouse has none
  }
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.line = mouse->line;
  e.column = mouse->col;
  e.buttons = decoder->buttons_;
  decoder->events_.push_back(e);
  return 1;
}

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the UTF-8 character a lead byte starts, 0 for a byte no
// character starts with.
size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

// Whether b can follow the lead byte of a UTF-8 character: the ranges that
// keep out overlong forms, surrogates and code points above U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char b) {
  if (lead == 0xE0) return b >= 0xA0;
  if (lead == 0xED) return b < 0xA0;
  if (lead == 0xF0) return b >= 0x90;
  if (lead == 0xF4) return b < 0x90;
  return true;
}

// The i-th number of a CSI's parameters ("" when absent).
std::string_view csi_number(std::string_view params, size_t index) {
  for (; index > 0; --index) {
    const size_t semicolon = params.find(';');
    if (semicolon == std::string_view::npos) return {};
    params.remove_prefix(semicolon + 1);
  }
  return params.substr(0, params.find(';'));
}

// Whether a CSI that names a key by its code point lacks the code point:
// the number is not there, or does not start with a digit (a sub-parameter
// alone, ":", which libtermkey reads as -1 before a ';').
// libtermkey reads a number's leading digits as its value, so leading
// zeros and a sub-parameter after it name the same key: CSI 027 ; ; ~ and
// CSI 27 : ; ; ~ are its CSI 27 ~ form too.
bool lacks_code_point(std::string_view params, char final_byte) {
  const auto missing = [](std::string_view number) { return number.empty() || number[0] < '0' || number[0] > '9'; };
  const auto value = [](std::string_view number) {
    size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
    number = number.substr(0, digits);
    while (number.size() > 1 && number[0] == '0') number.remove_prefix(1);
    return number;
  };
  if (final_byte == 'u') return missing(csi_number(params, 0));
  if (final_byte == '~' && value(csi_number(params, 0)) == "27") return missing(csi_number(params, 2));
  return false;
}

// A DECRPM report, CSI ? mode ; state $ y, in s (from CSI to its final
// byte); false for anything else.
bool parse_mode_report(std::string_view s, int* mode, ModeState* state) {
  if (s.size() < 8 || s.substr(0, 3) != "\x1b[?" || s.substr(s.size() - 2) != "$y") return false;
  const std::string_view params = s.substr(3, s.size() - 5);
  const size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0 || semicolon > 5) return false;
  int number = 0;
  for (char c : params.substr(0, semicolon)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  const std::string_view value = params.substr(semicolon + 1);
  if (value.size() != 1 || value[0] < '0' || value[0] > '4') return false;
  *mode = number;
  *state = ModeState(value[0] - '0');
  return true;
}

InputEvent key_event(PcKey key) { return {InputEvent::Kind::kKey, key}; }

}  // namespace

// The steps of InputDecoder::screen, one form of input each. A step takes
// what starts at chunk[i] and returns where the next starts; none: the
// rest is still on its way.
class InputDecoder::Screener {
 public:
  Screener(const std::string& chunk, std::string& clean, std::vector<OwnEvent>& own, bool alt_sends_escape)
      : chunk_(chunk), clean_(clean), own_(own), alt_sends_escape_(alt_sends_escape) {}

  std::optional<size_t> step(size_t i) {
    const unsigned char c = static_cast<unsigned char>(chunk_[i]);
    if (c == kEsc && i + 1 < chunk_.size() && chunk_[i + 1] == '[') return csi(i);
    if (c == kEsc && i + 1 < chunk_.size() && chunk_[i + 1] == 'O') return ss3(i);
    if (c == kEsc && i + 1 < chunk_.size() && std::string_view("]P_^").find(chunk_[i + 1]) != std::string_view::npos)
      return string_opener(i);
    return character(i);
  }

 private:
  // Dropping bytes must not join what stood on either side into a new
  // sequence: Esc bytes just before something dropped go with it.
  void dropped() {
    while (!clean_.empty() && clean_.back() == kEsc) clean_.pop_back();
  }
  void add_own(const InputEvent& e) {
    dropped();  // Esc bytes before it join nothing either
    own_.push_back({clean_.size(), e});
  }
  // Alt by the eighth bit: a byte that cannot be UTF-8 here is 80h + the
  // ASCII character typed with Alt (xterm's eightBitInput in a locale
  // that is not UTF-8).
  void meta(unsigned char byte) {
    if (auto key = pc_key_for_meta(char(byte & 0x7F)))
      add_own(key_event(*key));
    else
      dropped();
  }

  std::optional<size_t> csi(size_t i);
  std::optional<size_t> csi_raw_form(size_t i, size_t j);
  std::optional<size_t> ss3(size_t i);
  std::optional<size_t> string_opener(size_t i);
  std::optional<size_t> character(size_t i);

  const std::string& chunk_;
  std::string& clean_;
  std::vector<OwnEvent>& own_;
  const bool alt_sends_escape_;
};

std::optional<size_t> InputDecoder::Screener::csi(size_t i) {
  const std::string& chunk = chunk_;
  // CSI: parameter bytes 30-3Fh, intermediate bytes 20-2Fh, a final byte.
  // libtermkey 0.22 reads out of bounds on intermediate bytes (CSI , D
  // is enough), and no terminal sends them for a key or a click: such a
  // sequence is dropped whole, unless it is the terminal's report on a
  // mode, which is decoded here.
  // libtermkey reads each number into an int unchecked; one that does
  // not fit turns negative and indexes its tables: more digits than
  // any key or report has (a code point takes 7) drop the sequence too.
  // Its table of numbers holds 16: more are dropped as well, and so are
  // the key forms that carry a code point (CSI code u, CSI 27 ; mods ;
  // code ~) without it, which libtermkey reads as -1 or not at all (and
  // then indexes its key names with: CSI : ; u is enough).
  constexpr size_t kMostDigits = 7, kMostSeparators = 15;
  size_t j = i + 2, digits = 0, separators = 0;
  bool intermediate = false, oversized = false;
  while (j < chunk.size() && chunk[j] >= 0x20 && chunk[j] <= 0x3F) {
    digits = chunk[j] >= '0' && chunk[j] <= '9' ? digits + 1 : 0;
    separators += chunk[j] == ';';
    oversized |= digits > kMostDigits || separators > kMostSeparators;
    intermediate |= chunk[j++] <= 0x2F;
  }
  if (j >= chunk.size()) return std::nullopt;
  const std::string_view params = std::string_view(chunk).substr(i + 2, j - i - 2);
  // Sub-parameters (':'), which no key or report comes with unless asked
  // for (libtermkey runs the digits on both sides together: CSI 2:7 ; ; ; ~
  // is its CSI 27 ~ without the key), and '[' as the final byte after
  // numbers, which libtermkey takes for the Linux console's CSI [ form and
  // reads the next sequence into, go too.
  oversized |= params.find(':') != std::string_view::npos || (chunk[j] == '[' && j != i + 2);
  oversized |= lacks_code_point(params, chunk[j]);
  // A sequence broken off by a byte that cannot end it is dropped too:
  // libtermkey would keep it open and read the next bytes into it.
  const bool final_byte = chunk[j] >= 0x40 && chunk[j] <= 0x7E;
  if (j == i + 2 && (chunk[j] == 'M' || chunk[j] == '[')) return csi_raw_form(i, j);
  InputEvent report;
  report.kind = InputEvent::Kind::kModeReport;
  // A private marker (< = > ?) before the numbers makes libtermkey look
  // its tables up past their end unless it knows the pair: of those,
  // only the SGR mouse report (CSI < ... M or m) comes as input here.
  const bool marker_known =
      params.find_first_of("<=>?", 1) == std::string_view::npos &&
      (params.empty() || params[0] < '<' || (params[0] == '<' && (chunk[j] == 'M' || chunk[j] == 'm')));
  if (oversized)
    dropped();
  else if (!intermediate && final_byte && marker_known)
    clean_.append(chunk, i, j + 1 - i);
  else if (final_byte &&
           parse_mode_report(std::string_view(chunk).substr(i, j + 1 - i), &report.mode, &report.mode_state))
    add_own(report);
  else
    dropped();
  return j + (final_byte ? 1 : 0);
}

// libtermkey takes raw bytes after two forms: the X10 mouse report (CSI M
// and three bytes) and the Linux console's F1-F5 (CSI [ and a letter). Its
// view and this one must end at the same byte, or a byte inside a
// character could start a sequence there: each goes whole, and only in
// ASCII, else it is dropped whole. `j`: the form's letter.
std::optional<size_t> InputDecoder::Screener::csi_raw_form(size_t i, size_t j) {
  const std::string& chunk = chunk_;
  const size_t end = j + 1 + (chunk[j] == 'M' ? 3 : 1);
  if (end > chunk.size()) return std::nullopt;
  if (std::all_of(chunk.begin() + ptrdiff_t(j + 1), chunk.begin() + ptrdiff_t(end),
                  [](char b) { return b >= 0x20 && b <= 0x7E; })) {
    clean_.append(chunk, i, end - i);
    return end;
  }
  // Its bytes go too, up to an Esc: no report holds one, and it starts
  // what comes next.
  dropped();
  i = j + 1;
  while (i < end && chunk[i] != kEsc) ++i;
  return i;
}

// SS3: libtermkey takes the next byte raw, as after the CSI forms above.
std::optional<size_t> InputDecoder::Screener::ss3(size_t i) {
  if (i + 2 >= chunk_.size()) return std::nullopt;
  const char final_byte = chunk_[i + 2];
  if (final_byte >= 0x20 && final_byte <= 0x7E) {
    clean_.append(chunk_, i, 3);
    return i + 3;
  }
  dropped();
  return i + 2;  // the byte after is screened on its own
}

// ESC ], P, _ and ^ open strings that libtermkey reads raw to their end,
// where a byte inside a character can end them: none goes to it. An OSC
// string is a terminal's answer, dropped whole once its end (BEL or ST) is
// there; the others are Alt with the letter.
std::optional<size_t> InputDecoder::Screener::string_opener(size_t i) {
  if (chunk_[i + 1] != ']') {
    meta(0x80 | static_cast<unsigned char>(chunk_[i + 1]));
    return i + 2;
  }
  const size_t bel = chunk_.find('\a', i + 2), st = chunk_.find("\x1b\\", i + 2);
  if (bel == std::string::npos && st == std::string::npos) return std::nullopt;
  dropped();
  return std::min(bel == std::string::npos ? st + 2 : bel + 1, st == std::string::npos ? bel + 1 : st + 2);
}

// A character in UTF-8, or a byte that starts none.
std::optional<size_t> InputDecoder::Screener::character(size_t i) {
  const std::string& chunk = chunk_;
  const unsigned char c = static_cast<unsigned char>(chunk[i]);
  const size_t length = utf8_length(c);
  if (length == 0) {  // no UTF-8 character starts with it
    meta(c);
    return i + 1;
  }
  const size_t available = std::min(length, chunk.size() - i);
  size_t k = 1;
  while (k < available && is_continuation(static_cast<unsigned char>(chunk[i + k])) &&
         (k > 1 || second_byte_fits(c, static_cast<unsigned char>(chunk[i + 1]))))
    ++k;
  if (k < available) {  // broken off: the lead byte was no character's
    meta(c);
    return i + 1;
  }
  if (available < length) return std::nullopt;  // a character cut in two
  // Alt by the eighth bit in UTF-8 (xterm's eightBitInput, UTF-8 locale):
  // U+0080 + c, c typed with Alt. Only the letters are taken so, and
  // only while Alt is not known to come with an Esc prefix: Latin-1's
  // letters (e with acute, eth) sit where Alt-letter does, and there the
  // program's Alt-letter commands count for more than a letter outside
  // ASCII, which only a file name could take. Its symbols (pound, degree,
  // section) stay what they are: the program has no Alt command on a
  // digit or punctuation mark.
  const unsigned char eighth_bit_form = length == 2 && c == 0xC3 ? 0xC0 | (chunk[i + 1] & 0x3F) : 0;
  if (eighth_bit_form != 0 && !alt_sends_escape_ && is_ascii_letter(eighth_bit_form & 0x7F))
    meta(eighth_bit_form);
  else
    clean_.append(chunk, i, length);
  return i + length;
}

size_t InputDecoder::screen(const std::string& chunk, std::string& clean, std::vector<OwnEvent>& own) const {
  Screener screener(chunk, clean, own, alt_sends_escape_);
  size_t i = 0;
  while (i < chunk.size()) {
    const std::optional<size_t> next = screener.step(i);
    if (!next) break;  // the rest is still on its way
    i = *next;
  }
  // Esc bytes just before what waits may start a sequence too: they wait
  // with it. Each went to `clean` as its last bytes.
  size_t escapes = 0;
  while (escapes < i && chunk[i - escapes - 1] == kEsc) ++escapes;
  clean.resize(clean.size() - escapes);
  return i - escapes;
}

void InputDecoder::decode(const std::string& clean, const std::vector<OwnEvent>& own) {
  // libtickit calls back while it is given bytes, so its events and ours
  // come out in the order of the bytes.
  size_t from = 0;
  auto give = [&](size_t to) {
    if (to > from && term_ != nullptr) tickit_term_input_push_bytes(term_, clean.data() + from, to - from);
    from = to;
  };
  for (const OwnEvent& o : own) {
    give(o.at);
    events_.push_back(o.event);
  }
  give(clean.size());
}

std::vector<InputEvent> InputDecoder::push(const char* bytes, size_t count, uint64_t now_ms) {
  std::string chunk = held_;
  chunk.append(bytes, count);
  held_.clear();
  // What may be the start of a sequence still on its way is kept back
  // until more comes or its time is up, so that the decision never rests on
  // libtickit's own clock.
  std::string clean;
  std::vector<OwnEvent> own;
  size_t used = screen(chunk, clean, own);
  if (used < chunk.size()) {
    held_ = chunk.substr(used);
    held_since_ms_ = now_ms;
  }
  decode(clean, own);
  return flush(now_ms);
}

std::vector<InputEvent> InputDecoder::flush(uint64_t now_ms) {
  if (!held_.empty() && now_ms >= held_since_ms_ + kEscapeDelayMs) {
    const size_t escapes = held_.find_first_not_of(kEsc);
    if (escapes == std::string::npos) {
      for (size_t i = 0; i < held_.size(); ++i)
        if (auto key = pc_key_for_name("Escape")) events_.push_back(key_event(*key));
    } else if (static_cast<unsigned char>(held_[escapes]) >= 0x80) {
      // A character that never ended: bytes with the eighth bit set for
      // Alt (Alt-P is F0h, which also starts a 4-byte character). The Esc
      // bytes before it join nothing.
      for (size_t i = escapes; i < held_.size(); ++i)
        if (auto key = pc_key_for_meta(char(held_[i] & 0x7F))) events_.push_back(key_event(*key));
    }
    // A sequence that never ended is no key: dropped.
    held_.clear();
  }
  // A sequence cut short inside libtickit is settled by its own timeout.
  if (term_ != nullptr) tickit_term_input_check_timeout_msec(term_);
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

int InputDecoder::pending_ms(uint64_t now_ms) const {
  int result = -1;
  if (!held_.empty()) {
    uint64_t due = held_since_ms_ + kEscapeDelayMs;
    result = due > now_ms ? int(due - now_ms) : 0;
  }
  int inner = term_ != nullptr ? tickit_term_input_check_timeout_msec(term_) : -1;
  if (inner >= 0 && (result < 0 || inner < result)) result = inner;
  return result;
}

}  // namespace pigmento::terminal
