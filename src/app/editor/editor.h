// The interactive colour editor: main screen, selection loop, editors, save.
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"
#include "app/lineedit/line_editor.h"

namespace app {

// Main screen.
void draw_main_screen();
void draw_help_panel();
void show_banner(uint8_t row, uint8_t foreground, uint8_t background);
void draw_cell(uint8_t f, uint8_t b, uint8_t mark);

// Selection loop.
TextAttribute selection_loop();
void move_highlight();
void step_register(uint8_t position);

// Status line, palette table, panel texts.
Text colour_code();  // the ColourLetters of background and foreground
void show_colour_name(uint8_t f, uint8_t b, uint8_t which);
void draw_status_line();
void apply_border(uint8_t value);
void draw_palette_table();
void show_palette_value(uint8_t r);
void show_panel(uint8_t f, uint8_t b);
void fill_panel(uint8_t f, uint8_t b);
void show_editing_help();
void draw_dialogue_frame();

// Palette, border, reset.
// The whole 80 x 50 screen: the most memory a command takes at once (one
// snapshot at a time).
inline constexpr uint16_t LargestSnapshot = 8000;
uint16_t save_screen(uint16_t size);
void restore_screen(uint16_t block, uint16_t size);
void edit_palette();
void edit_border();
void reset_adapter();

// Save dialogue.
void save_settings();
// The current drive and directory, such as C:\TOOLS\ or C:\ in the root.
FieldText default_save_path();
void ask_file_name(FieldText& name, EditTerminator& terminator);
// state: 1 when written, -1 when the file could not be created or written.
void store_settings(const FieldText& name, const Text& line, int8_t& state);
void show_io_error(uint8_t code);

}  // namespace app
