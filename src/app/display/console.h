// The console layer: a text screen with a window, cursor and attribute, the
// keyboard, waits, tones, random numbers, the command-line parameters,
// number reading, text files with an I/O result, memory blocks and program
// end. Every other module draws on it; it reaches the machine only through
// the seam (pc/pc.h), so it is the same code on DOS and on the emulated PC.
//
// Coordinates are 1-based. Cursor positions are relative to the current
// window.
#pragma once

#include <stdint.h>

#include "app/core/text.h"
#include "app/core/types.h"

namespace app {

// Starts the layer: notes the video mode and the attribute under the cursor,
// switches to mode 3 when the mode in force is no text mode, takes the
// command tail, makes the whole screen the window and turns the Ctrl-Break
// check on. Called once, first thing, by the main sequence.
void start_console();

// Screen and cursor.
void set_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
uint8_t window_left();
uint8_t window_top();
uint8_t window_right();
uint8_t window_bottom();
uint8_t screen_rows();  // 25 or 50, as the BIOS data area says
void move_cursor(uint8_t column, uint8_t row);
uint8_t cursor_column();
uint8_t cursor_row();
void clear_window();
void set_text_colour(uint8_t colour);
void set_text_background(uint8_t colour);
TextAttribute text_attribute();
void set_text_attribute(TextAttribute attribute);
void write_char(uint8_t ch);
void write_text(const Text& text);
void write_number(int32_t n, uint8_t width);
void write_line();
// Mode 3: 80 x 25; 3 + 256: 80 x 50 with the 8 x 8 font. Others above 3 but 7 count as 3.
void set_text_mode(uint16_t mode);
// After a mode set made through the BIOS directly (screen contents kept):
// last mode is read again and the window becomes the whole screen, with the
// cursor left where it is (moved into the screen when it lies beyond it).
// The current attribute stays.
void resync_screen();
uint16_t last_mode();
TextAttribute startup_attribute();

// Keyboard.
bool key_pressed();
uint8_t read_key();
uint8_t up_case(uint8_t ch);
// Off: Ctrl-Break and Ctrl-C end nothing, neither here nor in DOS (its
// BREAK is off until the program ends, its Ctrl-C handler goes on with
// the call); on again only for this layer's own check.
void set_break_check(bool on);

// Time and sound.
void wait_ms(uint16_t ms);
void start_tone(uint16_t hz);
void stop_tone();
struct TimeOfDay {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
TimeOfDay time_of_day();
void seed_random_from_clock();
uint16_t random_below(uint16_t n);

// Parameters and numbers.
uint8_t parameter_count();
Text parameter(uint8_t index);
int32_t read_number(const Text& text);

// Text file output. Each operation leaves an I/O result; `io_result()`
// returns it and resets it to 0. With `fatal` set, a failing operation ends
// the program with the run-time error report instead.
enum class OnError : uint8_t { Report, Fatal };
void create_text_file(const Text& name, OnError on_error = OnError::Report);
void file_write_text(const Text& text, OnError on_error = OnError::Report);
void file_write_line(OnError on_error = OnError::Report);
void close_file(OnError on_error = OnError::Report);
uint8_t io_result();

// Memory blocks (segments of DOS memory). When none is left the program ends
// with run-time error 203.
uint16_t take_block(uint16_t size);
void give_back_block(uint16_t segment, uint16_t size);
// True when a block of `size` bytes could be taken now; nothing is taken.
bool block_available(uint16_t size);
// From now on a failing drive (no disk, write-protected) fails the DOS
// call, and the I/O result says why, instead of DOS asking "Abort, Retry,
// Fail?" over the screen; DOS gives its own handling back at the end.
void fail_critical_errors();

// Ends the program with the run-time error report on the console: "Runtime
// error N at 0000:LLLL." and N as exit status. LLLL (hex) names the console
// operation that failed (see FaultSite in console_state.h), 0 for others.
[[noreturn]] void runtime_error(uint8_t number, uint16_t location = 0);
// What a fatal end does before its report: a mode that changed the screen
// registers how to give it back; nullptr for nothing. Used once.
void on_fatal_end(void (*give_back)());

// Ends the program; screen, palette and modes stay as they are.
[[noreturn]] void end_program(uint8_t code);

// Exit statuses besides the run-time error numbers: a batch file or a
// script tells a refusal to work (an invalid parameter, no VGA, no ANSI
// driver) from an orderly end by them.
inline constexpr uint8_t ExitOrderly = 0;
inline constexpr uint8_t ExitRefused = 1;
inline constexpr uint8_t ExitNoMemory = 8;  // DOS's "insufficient memory", as the start-up code ends

}  // namespace app
