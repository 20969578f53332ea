// The terminal's input decoded: bytes in, events out. libtickit parses the
// key sequences and SGR mouse reports; this layer turns them into the PC's
// keystrokes and the mouse driver's button state. The reader of the real
// terminal only pushes bytes in; the time is passed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/escapes.h"
#include "host/terminal/keys.h"

typedef struct TickitTerm TickitTerm;

namespace pigmento::terminal {

struct InputEvent {
  enum class Kind { kKey, kMouse, kWheel, kScroll, kModeReport } kind = Kind::kKey;
  PcKey key;  // kKey
  // kMouse: the 0-based terminal cell and the mouse driver's buttons held
  // after the event (1 left, 2 right).
  int line = 0, column = 0;
  uint16_t buttons = 0;
  // kWheel (at line, column): notches turned, negative away from the user
  // (up). The PC's two-button mouse has no wheel; the view scrolls with it.
  int notches = 0;
  // kScroll: one of the host's keys for the view (keys.h).
  ViewScroll scroll = ViewScroll::kRowUp;
  // kModeReport: the terminal's answer to a DEC private mode request
  // (DECRPM, CSI ? mode ; state $ y).
  int mode = 0;
  ModeState mode_state = ModeState::kNotRecognized;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key.
inline constexpr uint64_t kEscapeDelayMs = 50;

class InputDecoder {
 public:
  // termtype: the terminal's TERM, for its terminfo key strings.
  explicit InputDecoder(const char* termtype);
  ~InputDecoder();
  InputDecoder(const InputDecoder&) = delete;
  InputDecoder& operator=(const InputDecoder&) = delete;

  // Bytes read from the terminal at time now_ms; the events they complete.
  std::vector<InputEvent> push(const char* bytes, size_t count, uint64_t now_ms);
  // Events whose time has come by now_ms (a lone Esc after kEscapeDelayMs).
  std::vector<InputEvent> flush(uint64_t now_ms);
  // Milliseconds from now_ms until flush has something to decide; -1: nothing.
  int pending_ms(uint64_t now_ms) const;

  // Whether the terminal is known to send Alt as an Esc prefix. Until it
  // is, the Latin-1 letters at 80h + an ASCII letter (U+00C1-U+00DA,
  // U+00E1-U+00FA) count as Alt with that letter, as a terminal that sets
  // the eighth bit for Alt sends them in UTF-8; once it is, they are the
  // letters typed.
  void set_alt_sends_escape(bool known) { alt_sends_escape_ = known; }

 private:
  static int on_key(TickitTerm*, int flags, void* info, void* self);
  static int on_mouse(TickitTerm*, int flags, void* info, void* self);

  TickitTerm* term_ = nullptr;
  std::vector<InputEvent> events_;
  // An event decoded here rather than by libtickit, due before clean[at].
  struct OwnEvent {
    size_t at;
    InputEvent event;
  };
  class Screener;  // the steps of screen(), in input.cpp
  // Passes on to `clean` what libtickit may safely be given of `chunk`, and
  // to `own` what is decoded here; the bytes from the returned offset on
  // wait for more input.
  size_t screen(const std::string& chunk, std::string& clean, std::vector<OwnEvent>& own) const;
  // libtickit's events for `clean`, with `own` in their places.
  void decode(const std::string& clean, const std::vector<OwnEvent>& own);

  std::string held_;  // the start of a sequence or character waiting for more
  uint64_t held_since_ms_ = 0;
  uint16_t buttons_ = 0;
  bool alt_sends_escape_ = false;
};

}  // namespace pigmento::terminal
