// Word movement and the word that Ctrl-Backspace deletes.
//
// Positions are 1-based into the text; position 0 (before the first
// character) and length + 1 (after the last) count as non-separators.
#pragma once

#include <stdint.h>

#include "app/lineedit/line_editor.h"

namespace app {

// Ctrl-Left: the first character of the word the cursor is in, or of the word
// before when the cursor already stands on a word's first character or on a
// separator (blank or comma); 1 when no word comes before.
uint8_t word_left(const FieldText& text, uint8_t p);

// Ctrl-Right: the first character of the next word; right after the text when
// no word follows a word, the last character when only separators follow.
uint8_t word_right(const FieldText& text, uint8_t p);

// Ctrl-Backspace: the characters start .. start + count - 1 that go. Only the
// blank separates words here. With the cursor on a word, the word and the
// blanks after it; on a blank, the blanks from the cursor, the next word and
// the blanks after that. Right after the text the cursor counts as standing
// on a word, so the last word goes (none when the text ends in a blank).
struct WordSpan {
  uint8_t start = 0;
  uint8_t count = 0;
};
WordSpan word_to_delete(const FieldText& text, uint8_t p);

}  // namespace app
