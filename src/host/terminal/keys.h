// Terminal keys to the PC's keystrokes: the (character, scan code) pair that
// a US PC keyboard gives for each key, as the keyboard BIOS hands it over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pigmento::terminal {

// One keystroke for the PC: scan code x 256 + character, or Ctrl-Break,
// which is not a keystroke but a signal to the keyboard BIOS.
struct PcKey {
  uint16_t code = 0;
  bool ctrl_break = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// A typed character (Unicode). Printable ASCII gets its US keyboard scan
// code; other characters of code page 437 come with scan code 0, as typed
// on the numeric pad with Alt.
std::optional<PcKey> pc_key_for_text(char32_t character);

// A key by libtickit's name: "Enter", "Escape", "Up", "C-Left", "M-x",
// "C-a", "S-Tab", "F1", "PageUp", ... Keys the PC keyboard has no code for
// give nothing.
std::optional<PcKey> pc_key_for_name(std::string_view name);

// Alt with the ASCII character c, as a terminal that sends Alt by setting
// the eighth bit sends it (80h + c): what the same key sent with an Esc
// prefix gives. Alt with a letter, and Alt-Backspace (c = 7Fh); nothing for
// the rest, as the PC has no keystroke the program reads for them.
std::optional<PcKey> pc_key_for_meta(char c);

// The US keyboard scan code of a letter a-z (either case).
uint8_t letter_scan_code(char letter);

}  // namespace pigmento::terminal
