// The video BIOS (INT 10h): the services, grouped one file a group, and the
// helpers they share. Every service works through the VGA's ports and keeps
// the BIOS data area in step, as a VGA BIOS does.
#pragma once

#include <cstdint>

#include "pc/emu/board.h"
#include "pc/emu/video_modes.h"

namespace emu::video {

// int10_mode.cpp
void set_mode(Call& call);               // 00h
void select_page(Call& call);            // 05h
void get_mode(Call& call);               // 0Fh
void load_font_8x14(Call& call);         // 1111h
void load_font_8x8(Call& call);          // 1112h
void load_font_8x16(Call& call);         // 1114h
// int10_cursor.cpp
void set_cursor_shape(Call& call);       // 01h
void set_cursor_position(Call& call);    // 02h
void get_cursor(Call& call);             // 03h
// int10_text.cpp
void scroll_up(Call& call);              // 06h
void scroll_down(Call& call);            // 07h
void read_cell(Call& call);              // 08h
void write_cells(Call& call);            // 09h
void write_characters(Call& call);       // 0Ah
void teletype(Call& call);               // 0Eh
// int10_palette.cpp
void set_palette_register(Call& call);   // 1000h
void set_overscan(Call& call);           // 1001h
void set_palette_set(Call& call);        // 1002h
void set_blink(Call& call);              // 1003h
void get_palette_register(Call& call);   // 1007h
void get_overscan(Call& call);           // 1008h
void get_palette_set(Call& call);        // 1009h
void set_dac_colour(Call& call);         // 1010h
void set_dac_block(Call& call);          // 1012h
void get_dac_colour(Call& call);         // 1015h
void get_dac_block(Call& call);          // 1017h
void set_dac_mask(Call& call);           // 1018h
void get_dac_mask(Call& call);           // 1019h
// int10_state.cpp
void ega_information(Call& call);        // 12h BL=10h
void select_scan_lines(Call& call);      // 12h BL=30h
void palette_loading(Call& call);        // 12h BL=31h
void video_addressing(Call& call);       // 12h BL=32h
void grey_summing(Call& call);           // 12h BL=33h
void cursor_emulation(Call& call);       // 12h BL=34h
void screen_refresh(Call& call);         // 12h BL=36h
void display_combination(Call& call);    // 1Ah
void state_information(Call& call);      // 1Bh

// Shared by the groups.
const VideoMode& current_mode(const Board& board);
// Sets up a mode: registers, BIOS data area, memory unless kept; the
// palette, overscan and DAC unless default-palette loading is disabled.
void apply_mode(Board& board, uint8_t number, bool keep_memory);
// Loads a font of the given height into a text mode and recalculates the
// rows from the 400 scan lines.
void apply_font(Board& board, int char_height);
// The cursor shape into the BIOS data area and, emulated for the cell
// height, into the CRT controller.
void apply_cursor_shape(Board& board, uint16_t shape);
// The cursor location register from the active page's BIOS position.
void apply_cursor_location(Board& board);
// Linear address of a cell of a text page.
uint32_t cell_address(const Board& board, uint8_t page, int column, int row);
// Sounds the BIOS beep through the timer and the speaker gate.
void beep(Board& board);

inline constexpr uint16_t StaticTableSegment = 0xF000;
inline constexpr uint16_t StaticTableOffset = 0xE000;

}  // namespace emu::video
