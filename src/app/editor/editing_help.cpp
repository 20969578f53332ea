// The line editor's keys, shown in the side panel while a field is open:
// magenta headings and green keys on blue.
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

// Every text shows 14 characters.
PanelText editing_help_text(uint8_t i) {
  switch (i) {
    case 0:
    case 21: return lit("\x1C\x0D\x01" "\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03");
    case 2: return lit("EDITTING HELP:");
    case 4: return lit("\x1C\x0D\x01" "Cursor_movemnt" "\x1C\x0A\x01");
    case 5: return lit(" \x18\x19\x1B\x1A Home End");          // " ↑↓←→ Home End"
    case 6: return lit(" Ctrl-\x1B Ctrl-\x1A");               // " Ctrl-← Ctrl-→"
    case 8: return lit("\x1C\x0D\x01" "<Delete_text:>" "\x1C\x0A\x01");
    case 9: return lit(" \x11- Del       ");                  // " ◄- Del       "
    case 10: return lit("  Ctrl-\x11-     ");                 // "  Ctrl-◄-     "
    case 11: return lit("   Ctrl-Home  ");
    case 12: return lit("    Ctrl-End  " "\x1C\x0D\x01");
    case 14: return lit(" Accept:" "\x1C\x0A\x01" "Enter " "\x1C\x0D\x01");
    case 15: return lit(" Cancel:" "\x1C\x0A\x01" "Esc   " "\x1C\x0D\x01");
    case 16: return lit("  " "\x1C\x0A\x01" "E" "\x1C\x0D\x01" "rase:" "\x1C\x0A\x01" "Ctrl-E" "\x1C\x0D\x01");
    case 17: return lit(" " "\x1C\x0A\x01" "Ins" "\x1C\x0D\x01" "ert:" "\x1C\x0A\x01" "Ins   " "\x1C\x0D\x01");
    case 18: return lit("\x1C\x0A\x01" "R" "\x1C\x0D\x01" "estore:" "\x1C\x0A\x01" "Ctrl-R" "\x1C\x0D\x01");
    case 19: return lit("   " "\x1C\x0A\x01" "U" "\x1C\x0D\x01" "ndo:" "\x1C\x0A\x01" "Ctrl-U" "\x1C\x0D\x01");
    default: return lit("              ");                    // rows 3, 5, 9, 15 and 22: blanks
  }
}

}  // namespace

void show_editing_help() {
  for (uint8_t i = 0; i < PanelLineCount; ++i) app_state.panel_lines[i] = editing_help_text(i);
  show_panel(15, 0);
}

}  // namespace app
