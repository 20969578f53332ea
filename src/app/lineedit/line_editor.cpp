// The program's one input field: edits a working copy of the caller's text in
// a single-row field and reports the key that ended the edit.
//
// Fields stay inside their cells: a fill character is never written past the
// field's last cell (where a closing bracket or someone else's cell stands),
// and a closing bracket that a text longer than the field had covered is put
// back once the text no longer reaches it.
#include "app/lineedit/line_editor.h"

#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/sound.h"
#include "app/display/text_output.h"
#include "app/lineedit/word_moves.h"

namespace app {

namespace {

// Key codes as read_key gives them; extended ones follow a 0.
enum Key : uint8_t {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyEnter = 13,
  KeyCtrlE = 5,
  KeyCtrlR = 18,
  KeyCtrlU = 21,
  KeyEsc = 27,
  KeyCtrlBackspace = 127,
};
enum ExtendedKey : uint8_t {
  ExtShiftTab = 15,
  ExtHome = 71,
  ExtUp = 72,
  ExtLeft = 75,
  ExtRight = 77,
  ExtEnd = 79,
  ExtDown = 80,
  ExtIns = 82,
  ExtDel = 83,
  ExtCtrlLeft = 115,
  ExtCtrlRight = 116,
  ExtCtrlEnd = 117,
  ExtCtrlHome = 119,
};

// One edit: the field, the texts and the cursor position.
struct Field {
  uint8_t column;
  uint8_t row;
  uint8_t width;
  bool brackets;
  uint8_t& insert_mode;
  const FieldText& caller_text;
  FieldText work;
  FieldText undo;
  uint8_t p;  // 1-based; length + 1 is right after the text
};

// The screen column of text position `position`.
uint8_t cell(const Field& f, uint8_t position) { return uint8_t(f.column + position - 1); }

void write_from(const FieldText& text, uint8_t position) {
  write_text(text.slice(position, text.length));
}

// One fill character at text position `position`, when that cell is inside
// the field.
void fill_at(const Field& f, uint8_t position) {
  if (position > f.width) return;
  move_cursor(cell(f, position), f.row);
  write_char(FillCharacter);
}

// After the text shrank from `old_length`: the closing bracket comes back if
// the longer text had covered it and the shorter one no longer does.
void mend_bracket(const Field& f, uint8_t old_length) {
  if (!f.brackets || old_length <= f.width || f.work.length > f.width) return;
  move_cursor(uint8_t(f.column + f.width), f.row);
  write_char(']');
}

void show_cursor_shape(uint8_t insert_mode) {
  set_cursor_shape(insert_mode != 0 ? CursorBlock : CursorBottom);
}

// Empties the field's cells and writes `text` from its first cell.
void redraw_with(Field& f, const FieldText& text) {
  uint8_t old_length = f.work.length;
  fill_cells(f.column, f.row, f.width);
  move_cursor(f.column, f.row);
  f.work = text;
  write_text(f.work);
  mend_bracket(f, old_length);
}

void type_character(Field& f, uint8_t ch) {
  key_click();
  if (f.p > f.width) return;
  if (f.insert_mode != 0) {
    if (f.work.length >= f.width) f.work.truncate(f.work.length - 1u);
    f.work.insert(f.p, ch);
    write_from(f.work, f.p);
  } else {
    if (f.p <= f.work.length) {
      f.work.at(f.p) = ch;
    } else {
      f.work.append(ch);
    }
    write_char(ch);
  }
  ++f.p;
}

void backspace(Field& f) {
  if (f.p <= 1) return;
  uint8_t old_length = f.work.length;
  f.work.erase(f.p - 1u, 1);
  --f.p;
  move_cursor(cell(f, f.p), f.row);
  write_from(f.work, f.p);
  fill_at(f, uint8_t(f.work.length + 1));
  mend_bracket(f, old_length);
}

void delete_at_cursor(Field& f) {
  uint8_t old_length = f.work.length;
  f.work.erase(f.p, 1);
  write_from(f.work, f.p);
  fill_at(f, uint8_t(f.work.length + 1));
  mend_bracket(f, old_length);
}

// Ctrl-Backspace. The cursor keeps its column unless that would leave it
// beyond the position right after the shortened text; it then stands right
// after the text.
void delete_word(Field& f) {
  WordSpan span = word_to_delete(f.work, f.p);
  uint8_t old_length = f.work.length;
  f.undo = f.work;
  f.work.erase(span.start, span.count);
  if (span.count != 0) {
    move_cursor(cell(f, span.start), f.row);
    write_from(f.work, span.start);
    if (f.work.length < f.width)
      fill_cells(cell(f, uint8_t(f.work.length + 1)), f.row, uint8_t(f.width - f.work.length));
    mend_bracket(f, old_length);
  }
  if (f.p > f.work.length + 1) f.p = uint8_t(f.work.length + 1);
}

void erase_field(Field& f) {
  uint8_t old_length = f.work.length;
  fill_cells(f.column, f.row, f.width);
  f.undo = f.work;
  f.work.clear();
  f.p = 1;
  mend_bracket(f, old_length);
}

void delete_to_start(Field& f) {
  if (f.p <= 1) return;
  uint8_t old_length = f.work.length;
  f.undo = f.work;
  f.work.erase(1, f.p - 1u);
  fill_cells(f.column, f.row, f.width);
  move_cursor(f.column, f.row);
  write_text(f.work);
  mend_bracket(f, old_length);
  f.p = 1;
}

void delete_to_end(Field& f) {
  uint8_t old_length = f.work.length;
  f.undo = f.work;
  f.work.truncate(f.p - 1u);
  if (f.p <= f.width) {
    uint8_t last = old_length < f.width ? old_length : f.width;
    if (last >= f.p) fill_cells(cell(f, f.p), f.row, uint8_t(last - f.p + 1));
  }
  mend_bracket(f, old_length);
}

// Ends the edit for a terminating key; false for every other key.
bool terminates(Field& f, uint8_t key, bool extended, EditTerminator& terminator) {
  EditTerminator code = 0;
  if (!extended) {
    if (key == KeyEnter || key == KeyTab || key == KeyEsc) code = key;
  } else if (key == ExtShiftTab || key == ExtUp || key == ExtDown) {
    code = EditTerminator(-int16_t(key));
  }
  if (code == 0) return false;
  if (code == KeyEsc) redraw_with(f, f.caller_text);
  terminator = code;
  return true;
}

void act_on_character(Field& f, uint8_t key) {
  switch (key) {
    case KeyBackspace: backspace(f); return;
    case KeyCtrlBackspace: delete_word(f); return;
    case KeyCtrlE: erase_field(f); return;
    case KeyCtrlR:
      redraw_with(f, f.caller_text);
      f.p = uint8_t(f.work.length + 1);
      return;
    case KeyCtrlU:
      redraw_with(f, f.undo);
      f.p = uint8_t(f.work.length + 1);
      return;
    default: break;
  }
  if (key < 32) {
    error_buzz();
    return;
  }
  type_character(f, key);
}

void act_on_extended(Field& f, uint8_t key) {
  switch (key) {
    case ExtHome: f.p = 1; return;
    case ExtEnd: f.p = uint8_t(f.work.length + 1); return;
    case ExtLeft:
      if (f.p > 1) --f.p;
      return;
    case ExtRight:
      if (f.p <= f.work.length) ++f.p;
      return;
    case ExtCtrlLeft: f.p = word_left(f.work, f.p); return;
    case ExtCtrlRight: f.p = word_right(f.work, f.p); return;
    case ExtCtrlHome: delete_to_start(f); return;
    case ExtCtrlEnd: delete_to_end(f); return;
    case ExtDel: delete_at_cursor(f); return;
    case ExtIns:
      f.insert_mode = f.insert_mode == 0 ? 1 : 0;
      show_cursor_shape(f.insert_mode);
      return;
    default: error_buzz(); return;
  }
}

}  // namespace

void fill_cells(uint8_t column, uint8_t row, uint8_t count) {
  for (uint8_t k = count; k > 0; --k) {
    move_cursor(uint8_t(column + k - 1), row);
    write_char(FillCharacter);
  }
}

void edit_line(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground,
               uint8_t background, bool brackets, uint8_t& insert_mode, bool start_at_end,
               FieldText& text, EditTerminator& terminator) {
  Field f{column, row, width, brackets, insert_mode, text, text, text, 1};

  set_colours(foreground, background);
  fill_cells(column, row, width);
  if (brackets) {
    move_cursor(uint8_t(column - 1), row);
    write_char('[');
    write_text(f.work);
    move_cursor(uint8_t(column + width), row);
    write_char(']');
  } else {
    move_cursor(column, row);
    write_text(f.work);
  }
  show_cursor_shape(insert_mode);
  f.p = start_at_end ? uint8_t(f.work.length + 1) : uint8_t(1);

  for (;;) {
    move_cursor(cell(f, f.p), row);
    while (!key_pressed()) {
    }
    uint8_t key = read_key();
    bool extended = key == 0;
    if (extended) key = read_key();
    if (terminates(f, key, extended, terminator)) break;
    if (extended) {
      act_on_extended(f, key);
    } else {
      act_on_character(f, key);
    }
  }

  set_cursor_shape(CursorHidden);
  if (terminator != KeyEsc) text = f.work;
}

}  // namespace app
