// Word movement and the word that Ctrl-Backspace deletes.
#include "app/lineedit/word_moves.h"

namespace app {

namespace {

// Blank and comma separate words for the cursor moves.
bool is_separator(const FieldText& text, int position) {
  if (position < 1 || position > text.length) return false;
  uint8_t ch = text.at(size_t(position));
  return ch == ' ' || ch == ',';
}

// Only the blank separates words for the deletion.
bool is_blank(const FieldText& text, int position) {
  if (position < 1 || position > text.length) return false;
  return text.at(size_t(position)) == ' ';
}

// Leftward over a run of separators, then over the word before them; the
// result is the word's first character (1 at the start of the text).
int back_to_word_start(const FieldText& text, int p) {
  while (is_separator(text, p)) --p;
  while (!is_separator(text, p) && p > 0) --p;
  return p + 1;
}

}  // namespace

uint8_t word_left(const FieldText& text, uint8_t start) {
  int p = start;
  if (is_separator(text, p)) return uint8_t(back_to_word_start(text, p));
  if (p > 1 && is_separator(text, p - 1)) return uint8_t(back_to_word_start(text, p - 1));
  while (!is_separator(text, p) && p > 0) --p;
  return uint8_t(p + 1);
}

uint8_t word_right(const FieldText& text, uint8_t start) {
  int p = start;
  int length = text.length;
  if (is_separator(text, p)) {
    while (is_separator(text, p) && p < length) ++p;
  } else if (p < length) {
    while (!is_separator(text, p) && p <= length) ++p;
    while (is_separator(text, p) && p <= length) ++p;
  }
  return uint8_t(p);
}

WordSpan word_to_delete(const FieldText& text, uint8_t p) {
  int end = text.length + 1;
  int q = p;
  int start = 0;
  if (is_blank(text, q)) {
    start = q;
    while (is_blank(text, q) && q < end) ++q;
  }
  while (!is_blank(text, q) && q > 0) --q;
  ++q;
  if (start == 0) start = q;
  while (!is_blank(text, q) && q < end) ++q;
  while (is_blank(text, q) && q < end) ++q;
  WordSpan span;
  span.start = uint8_t(start);
  span.count = uint8_t(q > start ? q - start : 0);
  return span;
}

}  // namespace app
