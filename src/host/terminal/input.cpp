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

std::vector<InputEvent> InputDecoder::push(const char* bytes, size_t count, uint64_t now_ms) {
  std::string chunk = held_escapes_;
  chunk.append(bytes, count);
  held_escapes_.clear();
  // A trailing run of Esc bytes may be the start of a sequence still on its
  // way; keep it back until more comes or its time is up, so that the
  // decision never rests on libtickit's own clock.
  size_t keep = chunk.size();
  while (keep > 0 && chunk[keep - 1] == kEsc) --keep;
  if (keep < chunk.size()) {
    held_escapes_ = chunk.substr(keep);
    held_since_ms_ = now_ms;
    chunk.resize(keep);
  }
  if (!chunk.empty() && term_ != nullptr) tickit_term_input_push_bytes(term_, chunk.data(), chunk.size());
  return flush(now_ms);
}

std::vector<InputEvent> InputDecoder::flush(uint64_t now_ms) {
  if (!held_escapes_.empty() && now_ms >= held_since_ms_ + kEscapeDelayMs) {
    for (size_t i = 0; i < held_escapes_.size(); ++i)
      if (auto key = pc_key_for_name("Escape")) events_.push_back({InputEvent::Kind::kKey, *key});
    held_escapes_.clear();
  }
  // A sequence cut short inside libtickit (rare: the bytes of one key come
  // in one read) is settled by its own timeout.
  if (term_ != nullptr) tickit_term_input_check_timeout_msec(term_);
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

int InputDecoder::pending_ms(uint64_t now_ms) const {
  int result = -1;
  if (!held_escapes_.empty()) {
    uint64_t due = held_since_ms_ + kEscapeDelayMs;
    result = due > now_ms ? int(due - now_ms) : 0;
  }
  int inner = term_ != nullptr ? tickit_term_input_check_timeout_msec(term_) : -1;
  if (inner >= 0 && (result < 0 || inner < result)) result = inner;
  return result;
}

}  // namespace pigmento::terminal
