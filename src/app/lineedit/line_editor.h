// The program's one input field.
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

inline constexpr uint8_t FillCharacter = 250;
using FieldText = FixedText<80>;

// insert_mode, text and terminator are non-const references, so the caller must pass variables of
// its own, and whatever the call writes there outlives it.
void edit_line(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground,
               uint8_t background, bool brackets, uint8_t& insert_mode, bool start_at_end,
               FieldText& text, EditTerminator& terminator);
void fill_cells(uint8_t column, uint8_t row, uint8_t count);

}  // namespace app
