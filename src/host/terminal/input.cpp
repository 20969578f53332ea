#include "host/terminal/input.h"

#include <tickit.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/cp437.h"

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
    size_t used = 0;
    pc = pc_key_for_text(decode_utf8(key->str, std::strlen(key->str), &used));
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
  uint16_t button = driver_button(mouse->button);
  switch (mouse->type) {
    case TICKIT_MOUSEEV_PRESS: decoder->buttons_ |= button; break;
    case TICKIT_MOUSEEV_RELEASE: decoder->buttons_ &= uint16_t(~button); break;
    case TICKIT_MOUSEEV_DRAG: break;
    default: return 1;  // wheel and the rest: the PC's two-button mouse has none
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

bool is_escape_run(const std::string& s) { return s.find_first_not_of(kEsc) == std::string::npos; }

// Length of the UTF-8 character a lead byte starts, 0 for a byte no
// character starts with.
size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

}  // namespace

size_t InputDecoder::screen(const std::string& chunk, std::string& clean) {
  // Dropping bytes must not join what stood on either side into a new
  // sequence: Esc bytes just before something dropped go with it.
  auto dropped = [&clean] {
    while (!clean.empty() && clean.back() == kEsc) clean.pop_back();
  };
  size_t i = 0;
  while (i < chunk.size()) {
    const unsigned char c = static_cast<unsigned char>(chunk[i]);
    if (c == kEsc && i + 1 < chunk.size() && chunk[i + 1] == '[') {
      // CSI: parameter bytes 30-3Fh, intermediate bytes 20-2Fh, a final byte.
      // libtermkey 0.22 reads out of bounds on intermediate bytes (CSI , D
      // is enough), and no terminal sends them for a key or a click: such a
      // sequence is dropped whole.
      size_t j = i + 2;
      bool intermediate = false;
      while (j < chunk.size() && chunk[j] >= 0x20 && chunk[j] <= 0x3F) intermediate |= chunk[j++] <= 0x2F;
      if (j >= chunk.size()) break;  // the rest is still on its way
      // A sequence broken off by a byte that cannot end it is dropped too:
      // libtermkey would keep it open and read the next bytes into it.
      const bool final_byte = chunk[j] >= 0x40 && chunk[j] <= 0x7E;
      if (!intermediate && final_byte)
        clean.append(chunk, i, j + 1 - i);
      else
        dropped();
      i = j + (final_byte ? 1 : 0);
      continue;
    }
    const size_t length = utf8_length(c);
    if (length == 0) {  // a C1 control or a stray byte: no key sends one in UTF-8
      dropped();
      ++i;
      continue;
    }
    if (i + length > chunk.size()) break;  // a character cut in two
    size_t k = 1;
    while (k < length && (static_cast<unsigned char>(chunk[i + k]) & 0xC0) == 0x80) ++k;
    if (k == length)
      clean.append(chunk, i, length);
    else
      dropped();
    i += k;
  }
  // Esc bytes just before what waits may start a sequence too: they wait
  // with it. Each went to `clean` as its last bytes.
  size_t escapes = 0;
  while (escapes < i && chunk[i - escapes - 1] == kEsc) ++escapes;
  clean.resize(clean.size() - escapes);
  return i - escapes;
}

std::vector<InputEvent> InputDecoder::push(const char* bytes, size_t count, uint64_t now_ms) {
  std::string chunk = held_;
  chunk.append(bytes, count);
  held_.clear();
  // What may be the start of a sequence still on its way is kept back
  // until more comes or its time is up, so that the decision never rests on
  // libtickit's own clock.
  std::string clean;
  size_t used = screen(chunk, clean);
  if (used < chunk.size()) {
    held_ = chunk.substr(used);
    held_since_ms_ = now_ms;
  }
  if (!clean.empty() && term_ != nullptr) tickit_term_input_push_bytes(term_, clean.data(), clean.size());
  return flush(now_ms);
}

std::vector<InputEvent> InputDecoder::flush(uint64_t now_ms) {
  if (!held_.empty() && now_ms >= held_since_ms_ + kEscapeDelayMs) {
    if (is_escape_run(held_)) {
      for (size_t i = 0; i < held_.size(); ++i)
        if (auto key = pc_key_for_name("Escape")) events_.push_back({InputEvent::Kind::kKey, *key});
    }
    // A sequence or character that never ended is no key: dropped.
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
