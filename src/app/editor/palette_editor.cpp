// Alt-P: the value of any palette register typed in, register after register
// with Tab and Shift-Tab. Confirmed values reach the adapter at once; Esc in
// a field puts all 17 bytes back as they were when the command opened.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/lineedit/line_editor.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

constexpr uint8_t HelpPanelPaletteRow = 35;

// The register the user picks: from the click that opened the editor, or
// from a modify key typed at the prompt. false when the prompt got no
// modify key.
bool choose_register(uint8_t& r) {
  AppState& s = app_state;
  if (s.mouse_buttons == 1 || s.mouse_buttons == 2) {
    if (s.mouse_y / 8 + 1 == HelpPanelPaletteRow) {
      r = 0;
    } else {
      // The value cell of register r spans columns 17 + 4r to 19 + 4r.
      const int column = s.mouse_x / 8 + 1;
      const int picked = column >= 17 ? (column - 17) / 4 : 0;
      r = uint8_t(picked > 15 ? 15 : picked);
    }
    return true;
  }

  s.panel_background = random_below(7);
  fill_panel(uint8_t(random_below(15)), uint8_t(s.panel_background));
  s.panel_lines[8] = lit("Which palette ");
  s.panel_lines[9] = lit(" do you wanna ");
  s.panel_lines[10] = lit("  change?     ");
  s.panel_lines[11] = lit("              ");
  s.panel_lines[12] = lit("   QWERTYUI   ");
  s.panel_lines[13] = lit("   ASDFGHJK   ");
  show_panel(14, uint8_t(s.panel_background));

  uint8_t position = 0;
  const uint8_t key = up_case(read_key());
  if (key == 0) {
    read_key();  // the extended key's scan code, not used
  } else {
    position = s.modify_keys.find(key);
  }
  if (position == 0) return false;
  r = uint8_t(position <= 16 ? position - 1 : position - 17);
  return true;
}

}  // namespace

void edit_palette() {
  AppState& s = app_state;
  const uint16_t snapshot = save_screen(4000);
  const PaletteSet backup = s.palette;
  uint8_t r = 0;
  if (!choose_register(r)) {
    restore_screen(snapshot, 4000);
    return;
  }

  show_editing_help();
  move_cursor(67, 9);
  set_colours(14, 1);
  write_text(lit("Tab Shift-Tab"));

  bool done = false;
  while (!done) {
    FieldText t = zero_pad(s.palette[r], 3);
    EditTerminator terminator = 0;
    edit_line(uint8_t(17 + 4 * r), 28, 3, 15, 1, false, s.insert_mode, false, t, terminator);
    // A negative number becomes a value above 255 and is refused like one.
    const uint16_t value = uint16_t(read_number(t));
    if (value <= 255) {
      s.palette[r] = uint8_t(value);
      write_palette_set(s.palette);
    } else {
      show_palette_value(r);
    }
    switch (terminator) {
      case 13:
        show_palette_value(r);
        done = true;
        break;
      case 27:
        done = true;
        s.palette = backup;
        write_palette_set(s.palette);
        draw_palette_table();
        break;
      case 9:
        show_palette_value(r);
        r = uint8_t((r + 1) & 15);
        break;
      case -15:
        show_palette_value(r);
        r = uint8_t((r + 15) & 15);
        break;
      default: break;  // Up, Down: the same register again
    }
  }
  restore_screen(snapshot, 4000);
}

}  // namespace app
