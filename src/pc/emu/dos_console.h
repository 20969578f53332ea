// DOS's console device for standard output: an ANSI console driver that
// interprets escape sequences and draws in its own attribute, a console
// without one (every byte but CR, LF, BS and BEL shown as its glyph through
// the BIOS teletype), or a redirection to a file (the screen sees nothing).
// Both consoles work through the video BIOS and its cursor, as DOS does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

class Board;

// SGR numbers the colours red = 1, green = 2, blue = 4; the adapter blue = 1,
// red = 4. Colour c of one is colour SgrColourOrder[c] of the other, both
// ways round.
inline constexpr uint8_t SgrColourOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the ANSI driver takes from "ESC [": control sequence names.
enum class AnsiCommand : uint8_t {
  CursorUp = 'A',
  CursorDown = 'B',
  CursorForward = 'C',
  CursorBack = 'D',
  CursorPosition = 'H',
  CursorPositionAlt = 'f',
  EraseDisplay = 'J',
  EraseLine = 'K',
  SelectGraphicRendition = 'm',
  SetMode = 'h',
  ResetMode = 'l',
  DeviceStatus = 'n',
  SaveCursor = 's',
  RestoreCursor = 'u',
};

enum class Sgr : uint8_t {
  Reset = 0,
  Bold = 1,
  Underline = 4,
  Blink = 5,
  Reverse = 7,
  Concealed = 8,
  ForegroundFirst = 30,
  ForegroundLast = 37,
  BackgroundFirst = 40,
  BackgroundLast = 47,
};

class DosConsole {
 public:
  enum class Kind { Ansi, Plain, Redirected };

  void set_kind(Kind kind) { kind_ = kind; }
  Kind kind() const { return kind_; }
  void write(Board& board, uint8_t byte);
  uint8_t attribute() const { return attribute_; }

 private:
  enum class Parse { Text, Escape, Sequence };

  void ansi_text(Board& board, uint8_t byte);
  void ansi_glyph(Board& board, uint8_t byte);
  void ansi_line_feed(Board& board);
  bool ansi_execute(Board& board, uint8_t final);
  void sgr();
  void show_pending(Board& board);
  void plain(Board& board, uint8_t byte);

  Kind kind_ = Kind::Ansi;
  Parse parse_ = Parse::Text;
  std::string pending_;       // the sequence so far, shown as glyphs if not understood
  std::vector<int> params_;
  bool private_mode_ = false; // "ESC [ =" or "ESC [ ?"
  uint8_t attribute_ = 0x07;
  bool wrap_ = true;
  uint8_t saved_column_ = 0, saved_row_ = 0;
};

}  // namespace emu
