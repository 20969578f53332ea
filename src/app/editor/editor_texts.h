// Small helpers the editor's screens are written with.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

// A text from a literal of code page 437 bytes; colour switches (28, fg, bg)
// and zero bytes inside it are kept.
template <size_t N>
inline Text lit(const char (&bytes)[N]) {
  Text text;
  text.assign(bytes, N - 1);
  return text;
}

// The three bytes of a colour switch.
inline Text colour_switch(uint8_t foreground, uint8_t background) {
  Text text;
  text.append(ColourEscape);
  text.append(foreground);
  text.append(background);
  return text;
}

// The ColourLetter of a colour number: A for 0 ... P for 15.
inline uint8_t colour_letter(uint8_t colour) { return uint8_t('A' + colour); }

// `count` copies of one byte.
inline Text repeated(uint8_t ch, uint8_t count) {
  Text text;
  text.append_repeated(ch, count);
  return text;
}

// Code page 437 bytes the screens are drawn with.
namespace cp437 {
inline constexpr uint8_t Heart = 0x03;
inline constexpr uint8_t Sun = 0x0F;
inline constexpr uint8_t LeftPointer = 0x11;
inline constexpr uint8_t UpArrow = 0x18, DownArrow = 0x19, RightArrow = 0x1A, LeftArrow = 0x1B;
inline constexpr uint8_t Cent = 0x9B;
inline constexpr uint8_t SharpS = 0xE1;
inline constexpr uint8_t Epsilon = 0xEE;
inline constexpr uint8_t Sigma = 0xE4;
inline constexpr uint8_t Vertical = 0xB3;           // │
inline constexpr uint8_t DoubleRightT = 0xB5;       // ╡
inline constexpr uint8_t DownDoubleRight = 0xB8;    // ╕
inline constexpr uint8_t DoubleVertical = 0xBA;     // ║
inline constexpr uint8_t DoubleTopRight = 0xBB;     // ╗
inline constexpr uint8_t DoubleBottomRight = 0xBC;  // ╝
inline constexpr uint8_t DownLeftCorner = 0xBF;     // ┐
inline constexpr uint8_t UpRightCorner = 0xC0;      // └
inline constexpr uint8_t Horizontal = 0xC4;         // ─
inline constexpr uint8_t DoubleUpRightT = 0xC6;     // ╞
inline constexpr uint8_t DoubleLeftT = 0xC7;        // ╟
inline constexpr uint8_t DoubleBottomLeft = 0xC8;   // ╚
inline constexpr uint8_t DoubleTopLeft = 0xC9;      // ╔
inline constexpr uint8_t DoubleHorizontal = 0xCD;   // ═
inline constexpr uint8_t UpDoubleT = 0xCF;          // ╧
inline constexpr uint8_t DownDoubleT = 0xD1;        // ╤
inline constexpr uint8_t UpRightDouble = 0xD4;      // ╘
inline constexpr uint8_t DownRightDouble = 0xD5;    // ╒
inline constexpr uint8_t DoubleRightLeftT = 0xB6;   // ╢
inline constexpr uint8_t UpLeftCorner = 0xD9;       // ┘
inline constexpr uint8_t DownRightCorner = 0xDA;    // ┌
inline constexpr uint8_t LowerHalf = 0xDC;          // ▄
inline constexpr uint8_t UpperHalf = 0xDF;          // ▀
inline constexpr uint8_t UpLeftDouble = 0xBE;       // ╛
}  // namespace cp437

}  // namespace app
