// Output helpers every screen is built from.
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

inline constexpr uint8_t ScrambleKey = 0xA7;

void write_coloured(const Text& text);
void write_centred(const Text& text);
// Pads but never cuts: 7 at width 2 gives "07", 123 at width 2 stays "123".
Text zero_pad(uint8_t value, uint8_t width);
void set_colours(uint8_t foreground, uint8_t background);
void put_offscreen_text(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
                        const Text& text);
Text unscramble(const Text& text);
// `last` is a zero-based index, so 0 shows one line; too large a value is clamped.
void show_notice(uint8_t last, const NoticeLines& lines);

}  // namespace app
