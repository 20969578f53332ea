/*
 * Translates between ANSI colour sequences and the PC's text attributes, in both directions.
 * Output bytes are scanned for SGR sequences to follow the attribute they leave or to see whether
 * they set colours; an attribute or rows of text memory are turned back into SGR and UTF-8 text.
 * emu::SgrColourOrder serves both ways, so it has to be its own inverse.
 */
#include "host/terminal/handoff.h"

#include <cstring>
#include <vector>

#include "pc/emu/cp437.h"
#include "pc/emu/dos_console.h"
#include "host/terminal/screen.h"

namespace pigmento::terminal {

namespace {

// `which` is 0 for the character and 1 for the attribute beside it. The cell number is summed as
// an int, so it does not wrap at 16 bits before text_offset gets it.
uint8_t cell_byte(const RowsSource& s, int row, int column, int which) {
  return s.text_memory[front::text_offset(uint32_t(s.start_address + row * kScreenColumns + column)) + which];
}

bool blank(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

void append_number(std::string& out, int v) { out += std::to_string(v); }

}  // namespace

namespace {

// Calls `each` with the parameters of every SGR sequence in `bytes`.
template <typename Each>
void for_each_sgr(std::string_view bytes, Each each) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ++i;
      continue;
    }
    size_t j = i + 2;
    std::vector<int> params;
    int value = 0;
    bool any = false;
    // A parameter left out counts as 0: ESC [ m gives {0} and ESC [ ; 5 m gives {0, 5}.
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
      if (bytes[j] == ';') {
        params.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else {
        value = value * 10 + (bytes[j] - '0');
        any = true;
      }
      ++j;
    }
    // A sequence cut off by the end of `bytes` is not reported and nothing is kept for the next
    // call, so a sequence must arrive whole.
    if (j >= bytes.size()) break;
    if (bytes[j] == 'm') {
      params.push_back(any ? value : 0);
      each(params);
    }
    i = j + 1;
  }
}

bool is_colour(int p) { return (p >= 30 && p <= 37) || (p >= 40 && p <= 47); }

}  // namespace

// Parameters act in order, each on the result of the one before: from 07h, 1;5 gives 0Fh and then
// 8Fh, and 22 after that 87h. A colour replaces just its own three bits; other parameters change
// nothing.
uint8_t track_sgr(uint8_t attribute, std::string_view bytes) {
  for_each_sgr(bytes, [&](const std::vector<int>& params) {
    for (int p : params) {
      if (p == 0) attribute = 0x07;
      else if (p == 1) attribute |= 0x08;
      else if (p == 5) attribute |= 0x80;
      else if (p == 22) attribute &= uint8_t(~0x08);
      else if (p == 25) attribute &= uint8_t(~0x80);
      else if (p >= 30 && p <= 37) attribute = uint8_t((attribute & 0xF8) | emu::SgrColourOrder[p - 30]);
      else if (p >= 40 && p <= 47) attribute = uint8_t((attribute & 0x8F) | (emu::SgrColourOrder[p - 40] << 4));
    }
  });
  return attribute;
}

// A colour counts even when a later SGR 0 takes it back.
bool hands_over_colours(std::string_view bytes) {
  bool colours = false;
  for_each_sgr(bytes, [&](const std::vector<int>& params) {
    for (int p : params) colours |= is_colour(p);
  });
  return colours;
}

std::string sgr_for_attribute(uint8_t attribute) {
  std::string out(kSgrReset);
  // After the reset the terminal shows its own default colours, which stand for 07h.
  if (attribute == 0x07) return out;
  out += kCsi;
  out += '4';
  append_number(out, emu::SgrColourOrder[(attribute >> 4) & 7]);
  out += ";3";
  append_number(out, emu::SgrColourOrder[attribute & 7]);
  if (attribute & 0x80) out += ";5";
  if (attribute & 0x08) out += ";1";
  out += 'm';
  return out;
}

// Looks at characters alone: a row of blanks on a coloured background has no text.
bool row_has_text(const RowsSource& source, int row) {
  for (int column = 0; column < kScreenColumns; ++column)
    if (!blank(cell_byte(source, row, column, 0))) return true;
  return false;
}

std::string screen_rows_text(const RowsSource& source, int first_row, int last_row, bool colour) {
  std::string out;
  for (int row = first_row; row <= last_row; ++row) {
    // Where the row's visible content ends.
    int end = kScreenColumns;
    while (end > 0) {
      uint8_t ch = cell_byte(source, row, end - 1, 0);
      uint8_t attr = cell_byte(source, row, end - 1, 1);
      // Bit 7 is part of the background only when it does not mean blink. A space with attribute
      // 80h is trimmed with blink on, but kept in a colour copy with blink off.
      bool default_background = (attr & 0x70) == 0 && (source.blink || (attr & 0x80) == 0);
      if (!blank(ch) || (colour && !default_background)) break;
      --end;
    }
    // No attribute equals -1, so the first cell of a row sends its colours; a row with no cells
    // left sends none and needs no reset.
    int pen = -1;
    for (int column = 0; column < end; ++column) {
      uint8_t ch = cell_byte(source, row, column, 0);
      uint8_t attr = cell_byte(source, row, column, 1);
      if (colour && attr != pen) {
        int fg = attr & 15, bg = (attr >> 4) & 7;
        bool bright_bg = !source.blink && (attr & 0x80) != 0;
        bool blinking = source.blink && (attr & 0x80) != 0;
        // Starting from 0 ends the blink and background of the cell before, so just what differs
        // from the default is added: 07h gives 0;39, and 87h with blink on gives 0;39;5.
        out += kSgrReset;
        out.pop_back();  // "\x1b[0" ... continued below
        out += fg == 7 ? ";39" : fg < 8 ? ";3" + std::to_string(emu::SgrColourOrder[fg])
                                        : ";9" + std::to_string(emu::SgrColourOrder[fg & 7]);
        if (bg != 0 || bright_bg)
          out += (bright_bg ? ";10" : ";4") + std::to_string(emu::SgrColourOrder[bg]);
        if (blinking) out += ";5";
        out += 'm';
        pen = attr;
      }
      emu::append_utf8(out, emu::cp437_glyph(ch));
    }
    // Reset before the newline, so that a background does not spill into the next line.
    if (colour && pen >= 0) out += kSgrReset;
    out += '\n';
  }
  return out;
}

}  // namespace pigmento::terminal
