// The help panel (rows 31-50): key help, the HELP sign, the banner and the
// command-line examples, framed in green on brown.
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/editor/screen_texts.h"
#include "app/mouse/mouse.h"
#include "app/startup/app_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// Column 80 of row 50, the screen's last cell.
constexpr uint16_t CornerOffset = 7998;

// The banner of row 39, 48 characters, stored scrambled:
// "Colours for the DOS prompt: pick, tint and save!"
Text banner_text() {
  return lit(
      "\xE4\xC8\xCB\xC8\xD2\xD5\xD4\x87\xC1\xC8\xD5\x87\xD3\xCF\xC2\x87\xE3\xE8\xF4\x87\xD7\xD5"
      "\xC8\xCA\xD7\xD3\x9D\x87\xD7\xCE\xC4\xCC\x8B\x87\xD3\xCE\xC9\xD3\x87\xC6\xC9\xC3\x87\xD4"
      "\xC6\xD1\xC2\x86");
}

Text frame_line(uint8_t left, uint8_t fill, uint8_t count, uint8_t right) {
  Text line = colour_switch(2, 6);
  line.append(left);
  line.append_repeated(fill, count);
  if (right != 0) line.append(right);
  return line;
}

}  // namespace

// The texts of rows 32-49, from column 2; they start in yellow on brown.
Text help_text(uint8_t k) {
  switch (k) {
    // 32:  Movement: ←→↑↓ Home End                                  ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
    case 1: return lit(" Movement: " "\x1C\x0B\x06" "\x1B\x1A\x18\x19 Home End                                  " "\x1C\x0E\x06" "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC ");
    // 33:    Accept: Enter◄┘ (Normal) Ctrl-Home◄┘ (Blink)           ▌╥ ╥ ╥── ╥   ╥─╖▐
    case 2: return lit("   Accept: " "\x1C\x0B\x06" "Enter\x11\xD9 " "\x1C\x0E\x06" "(Normal)" "\x1C\x0B\x06" " Ctrl-Home\x11\xD9 " "\x1C\x0E\x06" "(Blink)           " "\x1C\x0E\x04" "\xDD\xD2 \xD2 \xD2\xC4\xC4 \xD2   \xD2\xC4\xB7\xDE");
    // 34:    Border: PgUp PgDn Alt-R                                ▌╟─╢ ╟─  ║   ╟─╜▐
    case 3: return lit("   Borde" "\x1C\x0B\x06" "r" "\x1C\x0E\x06" ": " "\x1C\x0B\x06" "PgUp PgDn Alt-R                                " "\x1C\x0E\x04" "\xDD\xC7\xC4\xB6 \xC7\xC4  \xBA   \xC7\xC4\xBD\xDE");
    // 35:   Palette: <Modify_keys> <Ctrl-Modify_keys> Alt-P         ▌╨ ╨ ╨── ╨── ╨  ▐
    case 4: return lit("  " "\x1C\x0B\x06" "P" "\x1C\x0E\x06" "alette: " "\x1C\x0B\x06" "<Modify_keys> <Ctrl-Modify_keys> Alt-P         " "\x1C\x0E\x04" "\xDD\xD0 \xD0 \xD0\xC4\xC4 \xD0\xC4\xC4 \xD0  \xDE");
    // 36:      Save: Alt-S  Reset: Alt-T                            ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
    case 5: return lit("     " "\x1C\x0B\x06" "S" "\x1C\x0E\x06" "ave: " "\x1C\x0B\x06" "Alt-S" "\x1C\x0E\x06" "  Rese" "\x1C\x0B\x06" "t" "\x1C\x0E\x06" ": " "\x1C\x0B\x06" "Alt-T                            " "\x1C\x0E\x06" "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF ");
    // 37:     Blink: Alt-B
    case 6: return lit("    " "\x1C\x0B\x06" "B" "\x1C\x0E\x06" "link: " "\x1C\x0B\x06" "Alt-B");
    // 38:    Cancel: Esc
    case 7: return lit("   Cancel: " "\x1C\x0B\x06" "Esc");
    // 39: 
    case 8: return lit("");
    // 40: 
    case 9: return lit("");
    // 41:                    -=<* COMMAND-LINE HELP BY EXAMPLES *>=-
    case 10: return lit("                   " "\x1C\x07\x06" "-=<* COMMAND-LINE HELP BY EXAMPLES *>=-");
    // 42:      foreground/background color: εxample> Pigmento CK {case insensitive}
    case 11: return lit("     foreground/background color: \xEExample> " "\x1C\x0A\x06" "Pigmento CK " "\x1C\x0E\x06" "{case insensitive}");
    // 43:      prefix "R" for bordeR color: εxample> Pigmento R37
    case 12: return lit("     prefix \"" "\x1C\x0F\x06" "R" "\x1C\x0E\x06" "\" for bordeR color: \xEExample> " "\x1C\x0A\x06" "Pigmento " "\x1C\x0F\x06" "R" "\x1C\x0A\x06" "37");
    // 44:      prefix "P" for Palette regs: εxample> Pigmento P0,1,2,3,...,63
    case 13: return lit("     prefix \"" "\x1C\x0F\x06" "P" "\x1C\x0E\x06" "\" for Palette regs: \xEExample> " "\x1C\x0A\x06" "Pigmento " "\x1C\x0F\x06" "P" "\x1C\x0A\x06" "0,1,2,3,...,63");
    // 45:      suffix "B" for Blink switch: εxample> Pigmento CKB
    case 14: return lit("     suffix \"" "\x1C\x0F\x06" "B" "\x1C\x0E\x06" "\" for Blink switch: \xEExample> " "\x1C\x0A\x06" "Pigmento CK" "\x1C\x0F\x06" "B");
    // 46:       double "T"s to reseT color: εxample> Pigmento TT
    case 15: return lit("      double \"" "\x1C\x0F\x06" "T" "\x1C\x0E\x06" "\"s to reseT color: \xEExample> " "\x1C\x0A\x06" "Pigmento " "\x1C\x0F\x06" "TT");
    // 47:          $ave border and palette: εxample> Pigmento $filename.bat
    case 16: return lit("         " "\x1C\x0F\x06" "$" "\x1C\x0E\x06" "ave border and palette: \xEExample> " "\x1C\x0A\x06" "Pigmento " "\x1C\x0F\x06" "$" "\x1C\x0A\x06" "filename.bat");
    // 48:          enable/disable fg blink: !1 enable, !0 disable.
    case 17: return lit("         enable/disable fg blink: " "\x1C\x0F\x06" "!" "\x1C\x0E\x06" "1 enable, " "\x1C\x0F\x06" "!" "\x1C\x0E\x06" "0 disable.");
    // 49:    General εx> Pigmento HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63
    case 18: return lit("   General \xEEx> " "\x1C\x0A\x06" "Pigmento HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63");
    default: return Text();
  }
}

Text banner_line() {
  Text line = lit("-=<* ");
  line.append(unscramble(banner_text()));
  line.append(" *>=-");
  return line;
}

void show_banner(uint8_t row, uint8_t foreground, uint8_t background) {
  Text text = banner_line();
  set_colours(foreground, background);
  move_cursor(1, row);
  write_centred(text);
}

void draw_help_panel() {
  for (uint8_t k = 0; k <= 19; ++k) {
    move_cursor(1, uint8_t(31 + k));
    if (k == 0) {
      write_coloured(frame_line(cp437::DoubleTopLeft, cp437::DoubleHorizontal, 78,
                                cp437::DoubleTopRight));
    } else if (k == 19) {
      // 79 characters: the last cell is filled in below, straight into memory.
      write_coloured(frame_line(cp437::DoubleBottomLeft, cp437::DoubleHorizontal, 78, 0));
    } else {
      Text line = colour_switch(2, 6);
      line.append(cp437::DoubleVertical);
      line.append(colour_switch(14, 6));
      line.append(help_text(k));
      write_coloured(line);
      set_colours(14, 6);
      write_text(app_state.blank_line.slice(1, uint8_t(80 - cursor_column())));
      set_colours(2, 6);
      write_char(cp437::DoubleVertical);
    }
  }
  move_cursor(1, 40);
  Text divider;
  divider.append(cp437::DoubleLeftT);
  divider.append_repeated(cp437::Horizontal, 78);
  divider.append(cp437::DoubleRightLeftT);
  write_text(divider);

  // Written through the console the corner would carry the cursor past the
  // last cell and scroll the whole screen up by one row.
  pc::poke(pc::TextVideoSegment, CornerOffset, cp437::DoubleBottomRight);
  pc::poke(pc::TextVideoSegment, CornerOffset + 1, text_attribute());

  if (app_state.mouse_present != 0) {
    set_colours(13, 6);
    move_cursor(32, 37);
    write_text(lit("* Mouse can also be used to select function *"));
    place_pointer(232, 288);
  }
  show_banner(39, 12, 6);
}

}  // namespace app
