// The status line (rows 25-26): colour names, their code and the border.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/editor/screen_texts.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

// A blank, `name` right-aligned in `width` columns, a blank.
Text name_field(const Text& name, uint8_t width) {
  // For "Red" and width 9 this gives 1 + 6 + 3 + 1 = 11 characters. The constant width is what
  // wipes a longer name shown before; a name longer than the width is not cut.
  Text field = lit(" ");
  if (name.length < width) field.append_repeated(' ', uint8_t(width - name.length));
  field.append(name);
  field.append(' ');
  return field;
}

void write_at(uint8_t column, uint8_t row, const Text& text) {
  move_cursor(column, row);
  write_text(text);
}

}  // namespace

Text colour_name(uint8_t colour) {
  switch (colour & 15) {
    case 0: return lit("Black");
    case 1: return lit("Blue");
    case 2: return lit("Green");
    case 3: return lit("Cyan");
    case 4: return lit("Red");
    case 5: return lit("Magenta");
    case 6: return lit("Brown");
    case 7: return lit("LightGray");
    case 8: return lit("DarkGray");
    case 9: return lit("LightBlue");
    case 10: return lit("LightGreen");
    case 11: return lit("LightCyan");
    case 12: return lit("LightRed");
    case 13: return lit("LightMagenta");
    case 14: return lit("Yellow");
    default: return lit("White");
  }
}

Text colour_code() {
  Text code;
  code.append(colour_letter(app_state.background));
  code.append(colour_letter(app_state.foreground));
  return code;
}

// A call redraws one name, the background's for a nonzero which and the foreground's for 0, and
// then the code. The code comes from app_state, not from f and b, so app_state must be up to date
// before the call.
void show_colour_name(uint8_t f, uint8_t b, uint8_t which) {
  if (which != 0) {
    set_colours(14, b);
    write_at(15, 26, name_field(colour_name(b), 9));
  } else {
    set_text_colour(f);
    set_text_background(f == 0 || f == 8 ? 7 : 0);  // black and dark grey show on light grey
    write_at(40, 26, name_field(colour_name(f), 12));
  }
  set_colours(14, 6);
  Text code = lit(" ");
  code.append(colour_code());
  code.append(' ');
  write_at(62, 26, code);
}

// Each label ends just before its value: the first fills columns 1-14 and its name field 15-25, up
// to the separator at 26. The labels must come before show_colour_name, which changes the current
// colours.
void draw_status_line() {
  set_colours(14, 5);
  Text top;
  top.append(cp437::DownRightDouble);
  top.append_repeated(cp437::DoubleHorizontal, 78);
  top.append(cp437::DownDoubleRight);
  write_at(1, 25, top);
  // The literal is split because a hex escape swallows every hex digit after it, and the a and c
  // of "ackground" are hex digits.
  write_at(1, 26, lit("\xB3 \xE1" "ackground ="));  // │ ßackground =
  write_at(26, 26, lit("\xB3 Foreground ="));
  write_at(54, 26, lit("\xB3 Code ="));
  write_at(66, 26, lit("\xB3<\xE1" "order>="));      // │<ßorder>=
  write_at(80, 26, lit("\xB3"));
  static constexpr uint8_t Separators[3] = {26, 54, 66};
  for (uint8_t column : Separators) {
    move_cursor(column, 25);
    write_char(cp437::DownDoubleT);
  }
  show_colour_name(app_state.foreground, app_state.background, 1);
  show_colour_name(app_state.foreground, app_state.background, 0);
  apply_border(app_state.border);
}

// Does not change the AppState's `border`; callers set it first.
void apply_border(uint8_t value) {
  // Two digits between two blanks fill columns 76-79, for example " 05 " for 5, and stop short of
  // the line at column 80.
  write_border(value);
  set_colours(14, 6);
  Text field = lit(" ");
  field.append(zero_pad(value, 2));
  field.append(' ');
  write_at(76, 26, field);
}

}  // namespace app
