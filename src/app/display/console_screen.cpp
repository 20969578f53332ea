// The console layer's text screen: window, BIOS cursor, attribute, writing
// with wrap and scroll, clearing and text modes. Cells go straight into text
// video memory; the cursor is the BIOS cursor of page 0.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

constexpr uint8_t Blank = 0x20;

// BIOS data area (segment 0040h).
constexpr uint16_t BiosColumns = 0x4A;  // word: character columns per row
constexpr uint16_t BiosLastRow = 0x84;  // byte: rows on the screen minus one (EGA and later)

// The speaker's answer to a bell character.
constexpr uint16_t BellHz = 800;
constexpr uint16_t BellMs = 125;

struct Position {
  int column, row;  // 1-based screen coordinates
};

Position bios_cursor() {
  pc::Regs r;
  r.ax = 0x0300;  // INT 10h AH=03h: cursor position of page 0 -> DH row, DL column
  pc::interrupt(pc::Vector::Video, r);
  return {r.dl() + 1, r.dh() + 1};
}

void place_bios_cursor(int column, int row) {
  pc::Regs r;
  r.ax = 0x0200;  // INT 10h AH=02h: set cursor position of page 0
  r.set_dh(uint8_t(row - 1));
  r.set_dl(uint8_t(column - 1));
  pc::interrupt(pc::Vector::Video, r);
}

uint16_t cell_offset(int column, int row) {
  return uint16_t(((row - 1) * screen_columns() + (column - 1)) * 2);
}

// Fills columns `from`..`to` of a screen row with blanks in `attribute`.
void fill_row(int row, int from, int to, TextAttribute attribute) {
  uint8_t cells[160];
  int column = from;
  while (column <= to) {
    int count = to - column + 1;
    if (count > 80) count = 80;
    for (int i = 0; i < count; ++i) {
      cells[2 * i] = Blank;
      cells[2 * i + 1] = attribute;
    }
    pc::copy_to_far(video_segment(), cell_offset(column, row), cells, uint16_t(count * 2));
    column += count;
  }
}

// Moves the window's rows up by one; the last row becomes blank.
void scroll_window_up() {
  const ConsoleState& s = console_state;
  const uint16_t bytes = uint16_t((s.right - s.left + 1) * 2);
  for (int row = s.top; row < s.bottom; ++row)
    pc::copy_far(video_segment(), cell_offset(s.left, row), video_segment(),
                 cell_offset(s.left, row + 1), bytes);
  fill_row(s.bottom, s.left, s.right, s.attribute);
}

void ring_bell() {
  start_tone(BellHz);
  wait_ms(BellMs);
  stop_tone();
}

// Writes `count` bytes at the cursor: printable ones as cells in the current
// attribute, the four control characters as they act on a console.
void write_bytes(const uint8_t* bytes, size_t count) {
  const ConsoleState& s = console_state;
  Position at = bios_cursor();
  const int columns = screen_columns();
  const int rows = screen_rows();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t ch = bytes[i];
    switch (ch) {
      case 7:
        ring_bell();
        break;
      case 8:
        if (at.column > s.left) --at.column;
        break;
      case 10:
        ++at.row;
        break;
      case 13:
        at.column = s.left;
        break;
      default:
        if (at.column >= 1 && at.column <= columns && at.row >= 1 && at.row <= rows)
          pc::poke_word(video_segment(), cell_offset(at.column, at.row),
                        uint16_t(ch | (s.attribute << 8)));
        if (++at.column > s.right) {
          at.column = s.left;
          ++at.row;
        }
        break;
    }
    if (at.row > s.bottom) {
      scroll_window_up();
      at.row = s.bottom;
    }
  }
  place_bios_cursor(at.column, at.row);
}

}  // namespace

uint8_t screen_columns() {
  const uint16_t columns = pc::peek_word(pc::BiosDataSegment, BiosColumns);
  return columns == 0 || columns > 255 ? 80 : uint8_t(columns);
}

uint8_t screen_rows() {
  const uint8_t last_row = pc::peek(pc::BiosDataSegment, BiosLastRow);
  return last_row == 0 ? 25 : uint8_t(last_row + 1);
}

uint16_t video_segment() { return (console_state.last_mode & 0xFF) == 7 ? 0xB000 : pc::TextVideoSegment; }

void window_to_whole_screen() {
  console_state.left = 1;
  console_state.top = 1;
  console_state.right = screen_columns();
  console_state.bottom = screen_rows();
  place_bios_cursor(1, 1);
}

void set_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (left < 1 || top < 1 || right < left || bottom < top || right > screen_columns() ||
      bottom > screen_rows())
    return;
  console_state.left = left;
  console_state.top = top;
  console_state.right = right;
  console_state.bottom = bottom;
  place_bios_cursor(left, top);
}

uint8_t window_left() { return console_state.left; }
uint8_t window_top() { return console_state.top; }
uint8_t window_right() { return console_state.right; }
uint8_t window_bottom() { return console_state.bottom; }

void move_cursor(uint8_t column, uint8_t row) {
  const ConsoleState& s = console_state;
  if (column < 1 || row < 1 || column > s.right - s.left + 1 || row > s.bottom - s.top + 1) return;
  place_bios_cursor(s.left + column - 1, s.top + row - 1);
}

uint8_t cursor_column() { return uint8_t(bios_cursor().column - console_state.left + 1); }
uint8_t cursor_row() { return uint8_t(bios_cursor().row - console_state.top + 1); }

void clear_window() {
  const ConsoleState& s = console_state;
  for (int row = s.top; row <= s.bottom; ++row) fill_row(row, s.left, s.right, s.attribute);
  place_bios_cursor(s.left, s.top);
}

void set_text_colour(uint8_t colour) {
  uint8_t attribute = uint8_t((console_state.attribute & 0x70) | (colour & 0x0F));
  if (colour >= 16) attribute |= 0x80;
  console_state.attribute = attribute;
}

void set_text_background(uint8_t colour) {
  console_state.attribute = uint8_t((console_state.attribute & 0x8F) | ((colour & 7) << 4));
}

TextAttribute text_attribute() { return console_state.attribute; }
void set_text_attribute(TextAttribute attribute) { console_state.attribute = attribute; }
TextAttribute startup_attribute() { return console_state.startup_attribute; }
uint16_t last_mode() { return console_state.last_mode; }

void write_char(uint8_t ch) { write_bytes(&ch, 1); }

void write_text(const Text& text) { write_bytes(text.bytes, text.length); }

void write_number(int32_t n, uint8_t width) {
  uint8_t digits[11];
  uint8_t count = 0;
  uint32_t magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
  do {
    digits[count++] = uint8_t('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text field;
  const uint8_t length = uint8_t(count + (n < 0 ? 1 : 0));
  if (width > length) field.append_repeated(Blank, width - length);
  if (n < 0) field.append(uint8_t('-'));
  while (count > 0) field.append(digits[--count]);
  write_text(field);
}

void write_line() {
  static constexpr uint8_t line_end[2] = {13, 10};
  write_bytes(line_end, 2);
}

void set_text_mode(uint16_t mode) {
  uint8_t number = uint8_t(mode & 0xFF);
  if (number > 3 && number != 7) number = 3;
  pc::Regs r;
  r.ax = number;  // INT 10h AH=00h: set video mode (clears video memory)
  pc::interrupt(pc::Vector::Video, r);
  if (mode & 0x100) {
    r = {};
    r.ax = 0x1112;  // INT 10h AX=1112h: load the ROM 8 x 8 font, BL = block 0
    pc::interrupt(pc::Vector::Video, r);
  }
  console_state.last_mode = uint16_t(number | (screen_rows() > 25 ? 0x100 : 0));
  console_state.attribute = console_state.startup_attribute;
  window_to_whole_screen();
  // The BIOS blanks the screen in its own attribute; the console's blank
  // cells carry the start-up attribute, as every later clear does.
  clear_window();
}

void resync_screen() {
  pc::Regs r;
  r.ax = 0x0F00;  // INT 10h AH=0Fh: current video mode -> AL
  pc::interrupt(pc::Vector::Video, r);
  const uint8_t mode = r.al() & 0x7F;
  console_state.last_mode = uint16_t(mode | (screen_rows() > 25 ? 0x100 : 0));
  Position at = bios_cursor();
  console_state.left = 1;
  console_state.top = 1;
  console_state.right = screen_columns();
  console_state.bottom = screen_rows();
  if (at.column > console_state.right || at.row > console_state.bottom) {
    if (at.column > console_state.right) at.column = console_state.right;
    if (at.row > console_state.bottom) at.row = console_state.bottom;
    place_bios_cursor(at.column, at.row);
  }
}

}  // namespace app
