// Fuzz target: the terminal's key and mouse decoder. Any bytes, cut into
// reads at any points and with any gaps of time, must decode without fault
// into keystrokes the PC has, mouse events with sane buttons and cells, and
// mode reports with a state DECRPM has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/terminal/input.h"

using pigmento::terminal::InputDecoder;
using pigmento::terminal::InputEvent;

namespace {

void check(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kMouse) {
      if (e.buttons > 3 || e.line < 0 || e.column < 0) std::abort();
    } else if (e.kind == InputEvent::Kind::kModeReport) {
      const int state = static_cast<int>(e.mode_state);
      if (e.mode < 0 || state < 0 || state > 4) std::abort();
    } else if (e.key.ctrl_break && e.key.code != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fresh decoders for every input, so that a fault found is a fault
  // reproduced by its input alone.
  InputDecoder xterm_decoder("xterm-256color");
  InputDecoder linux_decoder("linux");
  linux_decoder.set_alt_sends_escape(true);  // both readings of Latin-1 letters
  InputDecoder* xterm = &xterm_decoder;
  InputDecoder* linux_console = &linux_decoder;
  uint64_t now = 0;
  // The first byte of each piece says how long the read is and how much
  // time passed before it.
  size_t i = 0;
  while (i < size) {
    size_t length = 1 + (data[i] & 15);
    now += (data[i] >> 4) * 10;
    ++i;
    if (length > size - i) length = size - i;
    InputDecoder* decoder = (data[i - 1] & 0x80) ? linux_console : xterm;
    check(decoder->push(reinterpret_cast<const char*>(data + i), length, now));
    check(decoder->flush(now));
    if (decoder->pending_ms(now) > 1000) std::abort();
    i += length;
  }
  now += 1000;
  check(xterm->flush(now));
  check(linux_console->flush(now));
  return 0;
}
