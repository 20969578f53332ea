// Types shared across the program.
#pragma once

#include <stdint.h>

#include "app/core/text.h"

namespace app {

// One attribute byte: bits 0-3 foreground, 4-6 background, 7 blink (or
// bright background, as the adapter's blink switch says).
using TextAttribute = uint8_t;

// The 16 palette registers followed by the overscan (border) register, in the
// order the video BIOS reads and writes them all at once.
struct PaletteSet {
  uint8_t registers[17] = {};
  uint8_t& operator[](int i) { return registers[i]; }
  uint8_t operator[](int i) const { return registers[i]; }
};
static_assert(sizeof(PaletteSet) == 17);

// The key that ended a line-editor field: 13, 9, 27, or the negated scan
// codes of Up (-72), Down (-80) and Shift-Tab (-15).
using EditTerminator = int16_t;

// Byte 28 starts an inline colour switch: 28, foreground, background.
inline constexpr uint8_t ColourEscape = 28;

// Cursor shapes (start register x 256 + end register).
inline constexpr uint16_t CursorHidden = 0x7777;
inline constexpr uint16_t CursorBlock = 0x000D;
inline constexpr uint16_t CursorBottom = 0x070D;

// A stretch of columns on a screen row bound to a key code: high byte a
// character, or 0 and the low byte an extended scan code.
struct ClickZone {
  uint8_t first_column = 0;
  uint8_t last_column = 0;
  uint16_t key_code = 0;
};
static_assert(sizeof(ClickZone) == 4);

inline constexpr int ScreenRows = 50;
inline constexpr int ZonesPerRow = 19;

struct ClickZoneTable {
  ClickZone rows[ScreenRows][ZonesPerRow] = {};
};

// The side-panel texts: 22 of at most 33 bytes, colour switches included.
using PanelText = FixedText<33>;
inline constexpr int PanelLineCount = 22;

// Lines of a notice box: 22 of at most 77 characters, stored scrambled.
using NoticeText = FixedText<77>;
inline constexpr int NoticeLineCount = 22;
struct NoticeLines {
  NoticeText lines[NoticeLineCount];
};

}  // namespace app
