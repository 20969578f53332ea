// The main sequence: start-up checks, adapter state into the AppState, and
// the choice between command-line and interactive mode. Also the VGA test
// and the start-up colours it builds on.
#include "app/core/bytes.h"
#include "app/display/adapter.h"
#include "app/display/ansi.h"
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "app/editor/editor.h"
#include "app/startup/app_state.h"
#include "app/startup/program.h"
#include "pc/pc.h"

namespace app {

void program_main() {
  // The same process may run the program more than once: both global
  // records start from zero, as the DOS program's cleared memory does.
  clear_bytes(&app_state, sizeof app_state);
  reset_console_state();

  start_console();
  if (parameter_count() == 0) require_dialogue_memory();
  require_vga();
  seed_random_from_clock();
  set_palette_loading(1);
  read_palette_set(app_state.palette);
  app_state.border = read_border();
  app_state.startup_mode = uint8_t(last_mode());  // the more-than-25-rows flag goes
  app_state.blank_line.clear();
  app_state.blank_line.append_repeated(' ', 80);

  if (parameter_count() >= 1) {
    run_command_line();
    end_program(ExitOrderly);
  }

  init_interactive();
  set_cursor_shape(CursorHidden);
  draw_main_screen();
  run_interactive(app_state.ansi_sequence);
  dos_write(app_state.ansi_sequence);
  finish_interactive();
}

void require_vga() {
  pc::Regs r;
  r.ax = 0x1A00;  // INT 10h AX=1A00h: read display combination; a VGA BIOS answers AL=1Ah
  pc::interrupt(pc::Vector::Video, r);
  if (r.al() == 0x1A) return;
  write_line();
  write_text(Text("Hmmm... I found that you do not have a VGA system"));
  write_line();
  write_text(Text(" which is required if you wanna use this program."));
  write_line();
  write_text(Text("  Sorry buddy, I can't procede..."));
  write_line();
  write_line();
  end_program(ExitRefused);
}

void require_dialogue_memory() {
  if (block_available(LargestSnapshot)) return;
  // The start-up code's own refusal, word for word: to the user the
  // program does not fit, whichever part of it is missing.
  dos_write(Text("Not enough memory\r\n"));
  end_program(ExitNoMemory);
}

void read_startup_colours(uint8_t& fg, uint8_t& bg) {
  pc::Regs r;
  r.ax = 0x0F00;  // INT 10h AH=0Fh: active display page -> BH
  pc::interrupt(pc::Vector::Video, r);
  const uint8_t page = r.bh();

  r = {};
  r.ax = 0x0300;  // INT 10h AH=03h: cursor of page BH -> DH row, DL column (from 0)
  r.set_bh(page);
  pc::interrupt(pc::Vector::Video, r);
  // Counted from 1 with 0 raised to 1: the cell one up and one to the left
  // of the cursor, kept on the screen at its top row and first column.
  const uint8_t column = r.dl() == 0 ? 1 : r.dl();
  const uint8_t row = r.dh() == 0 ? 1 : r.dh();
  move_cursor(column, row);

  r = {};
  r.ax = 0x0800;  // INT 10h AH=08h: character and attribute at the cursor -> AH
  r.set_bh(page);
  pc::interrupt(pc::Vector::Video, r);
  fg = r.ah() & 0x0F;
  bg = (r.ah() >> 4) & 0x07;
}

}  // namespace app
