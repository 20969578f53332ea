/*
 * Builds the byte strings that set a terminal's modes, title, cursor, colours and palette. The
 * functions hold no state: some return one finished sequence, while those that take `out` add to a
 * string the caller is filling. RGB colours go through append_colour, which picks the SGR form by
 * depth and, below true colour, looks up the nearest palette entry first. Where a colour is
 * already an ANSI index, append_ansi_colours writes it without a search.
 */
#include "host/terminal/escapes.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace pigmento::terminal {

namespace {

void append_number(std::string& out, int value) {
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
  char buf[12];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;  // every frame has hundreds
  out.append(buf, size_t(end - buf));
}

// A short sequence put together in place and appended at once: a frame
// has hundreds of them, and each append to the frame's string costs more
// than the sequence's few bytes. Long enough for the longest, two 24-bit
// colours (CSI 38;2;255;255;255;48;2;255;255;255m).
class ShortSequence {
 public:
  explicit ShortSequence(std::string_view start) { text(start); }
  // Characters past the 48 bytes are dropped. The longest use, two 24-bit colours, takes 36: CSI
  // 2, each colour 16, the semicolon and the m.
  void put(char c) {
    if (size_ < sizeof bytes_) bytes_[size_++] = c;
  }
  void text(std::string_view s) {
    for (const char c : s) put(c);
  }
  void number(int value) { size_ = size_t(std::to_chars(bytes_ + size_, bytes_ + sizeof bytes_, value).ptr - bytes_); }
  void append_to(std::string& out) const { out.append(bytes_, size_); }

 private:
  char bytes_[48];
  size_t size_ = 0;
};

// Two digits even for small values (5 gives 05): linux_set_colour puts three of these side by side
// with nothing between them.
void append_hex2(std::string& out, uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 15]);
}

// X11's colour form rgb:rr/gg/bb.
void append_rgb_spec(std::string& out, Rgb c) {
  out += "rgb:";
  append_hex2(out, c.r);
  out.push_back('/');
  append_hex2(out, c.g);
  out.push_back('/');
  append_hex2(out, c.b);
}

// The 6 levels of the xterm colour cube and the 24 greys.
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int square(int v) { return v * v; }
// The squared distance, enough for comparing; its largest value, 3 * 255 * 255 = 195075, fits an
// int.
int distance(Rgb a, Rgb b) { return square(a.r - b.r) + square(a.g - b.g) + square(a.b - b.b); }

// The table is filled in ANSI order, so the index found is the ANSI colour number itself.
int nearest_ansi_of_vga(Rgb c) {
  Rgb vga[16];
  for (int i = 0; i < 16; ++i) vga[i] = vga_ansi_colour(i);
  return nearest_colour(c, vga, 16);
}

// A tie keeps the lower level: 115 is 20 away from both 95 and 135 and gives level 1, which is 95.
int nearest_level(uint8_t v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(int(kCubeLevels[i]) - v) < std::abs(int(kCubeLevels[best]) - v)) best = i;
  return best;
}

// Writes the parameters without CSI or m, so that two colours can share one sequence. `base` is 38
// for the foreground and 48 for the background; the 16-colour codes are derived from it. Colour 4
// as foreground is 38 - 8 + 4 = 34, colour 12 as background 48 + 52 + 4 = 104.
void append_colour(ShortSequence& out, int base, Rgb c, ColourDepth depth) {
  if (sixteen_colours(depth)) {
    const int i = nearest_ansi_of_vga(c);
    // Background 100-107 with 16 colours; the console's bright background is blink.
    out.number((i < 8 ? base - 8 : base + 52) + (i & 7));
    return;
  }
  out.number(base);
  if (depth == ColourDepth::kTrueColour) {
    out.text(";2;");
    out.number(c.r);
    out.put(';');
    out.number(c.g);
    out.put(';');
    out.number(c.b);
  } else {
    out.text(";5;");
    out.number(nearest_256(c));
  }
}

}  // namespace

std::string set_mode(DecMode mode) {
  std::string s(kCsi);
  s.push_back('?');
  append_number(s, int(mode));
  s.push_back('h');
  return s;
}

std::string reset_mode(DecMode mode) {
  std::string s(kCsi);
  s.push_back('?');
  append_number(s, int(mode));
  s.push_back('l');
  return s;
}

std::string request_mode(DecMode mode) {
  std::string s(kCsi);
  s.push_back('?');
  append_number(s, int(mode));
  s += "$p";
  return s;
}

std::string cursor_style(CursorStyle style) {
  std::string s(kCsi);
  append_number(s, int(style));
  // The space belongs to the sequence: it is the intermediate byte that makes q mean DECSCUSR.
  s += " q";
  return s;
}

std::string resize_text_area(int rows, int columns) {
  std::string s(kCsi);
  s += "8;";
  append_number(s, rows);
  s += ';';
  append_number(s, columns);
  s += 't';
  return s;
}

std::string osc_set_title(std::string_view text) {
  std::string s(kOsc);
  s += "2;";
  // Bytes of UTF-8 characters are dropped too: they lie below the space where char is signed and
  // above the tilde where it is not.
  for (const char c : text)
    if (c >= ' ' && c <= '~') s.push_back(c);  // nothing that could end the string early
  s += kSt;
  return s;
}

// DL at the top row pulls the rows below up, IL there pushes them down: 3 gives CSI H CSI 3M, -3
// gives CSI H CSI 3L. The cursor is left at home. `rows` must not be 0, since a count of 0 is
// taken as 1.
void append_scroll(std::string& out, int rows) {
  out += kCsi;
  out += 'H';
  out += kCsi;
  append_number(out, rows > 0 ? rows : -rows);
  out.push_back(rows > 0 ? 'M' : 'L');
}

void append_cursor_to(std::string& out, int row, int column) {
  ShortSequence s(kCsi);
  s.number(row);
  s.put(';');
  s.number(column);
  s.put('H');
  s.append_to(out);
}

Rgb colour_of_256(int index) {
  // The 16 system colours as an xterm shows them out of the box.
  static constexpr Rgb kSystem[16] = {
      {0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
      {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
      {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
      {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
  };
  if (index < 16) return kSystem[index < 0 ? 0 : index];
  if (index >= 232) {
    // The greys run from 8 (index 232) to 238 (index 255) in steps of 10.
    uint8_t v = uint8_t(8 + 10 * (index - 232));
    return {v, v, v};
  }
  // The cube's index is 36 * red + 6 * green + blue, in levels. Index 208 gives i = 192, so levels
  // 5, 2, 0 and the colour 255, 135, 0.
  int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
}

int nearest_256(Rgb c) {
  // Each channel can be matched alone, because the squared distance is a sum over the channels;
  // the result is the cube's best.
  int cube = 16 + 36 * nearest_level(c.r) + 6 * nearest_level(c.g) + nearest_level(c.b);
  int best = cube;
  int best_distance = distance(c, colour_of_256(cube));
  // The grey ramp is finer than the cube's greys.
  int average = (c.r + c.g + c.b) / 3;
  // Rounds to the nearest step of the ramp: an average of 100 gives 97 / 10 = 9, the grey 98.
  int grey = average < 8 ? 0 : (average - 8 + 5) / 10;
  if (grey > 23) grey = 23;
  // The neighbouring greys are tried as well, and a grey must be strictly nearer to replace the
  // cube's colour. For 100, 100, 100 the cube offers 59 (95 each, distance 75), but grey 9 is at
  // distance 12, so 241 wins.
  for (int g = grey > 0 ? grey - 1 : 0; g <= grey + 1 && g <= 23; ++g) {
    int d = distance(c, colour_of_256(232 + g));
    if (d < best_distance) {
      best_distance = d;
      best = 232 + g;
    }
  }
  return best;
}

// The first of equally near colours wins. An empty list also gives 0, so `count` must be at least
// 1 for the index to be usable.
int nearest_colour(Rgb colour, const Rgb* colours, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (distance(colours[i], colour) < distance(colours[best], colour)) best = i;
  return best;
}

Rgb vga_ansi_colour(int index) {
  // Red, green, blue by ANSI bits 0, 1, 2; dark yellow is the VGA's brown.
  if (index == 3) return {0xaa, 0x55, 0x00};
  // Bit 3 lifts both levels: colour 1 is aa,00,00 and colour 9 is ff,55,55.
  const uint8_t on = index & 8 ? 0xff : 0xaa, off = index & 8 ? 0x55 : 0x00;
  return {index & 1 ? on : off, index & 2 ? on : off, index & 4 ? on : off};
}

void append_ansi_colours(std::string& out, int fg, int bg, ColourDepth depth) {
  out += kCsi;
  // This form cannot leave a colour alone, so both must be 0-15. Foreground 14 on background 1
  // gives CSI 0;36;41;1m.
  if (depth == ColourDepth::kConsole16) {
    // All at once: SGR 0 ends the bold and blink of the colours before.
    out += "0;3";
    append_number(out, fg & 7);
    out += ";4";
    append_number(out, bg & 7);
    if (fg & 8) out += ";1";
    if (bg & 8) out += ";5";
  } else {
    // Foreground 12 gives 82 + 12 = 94, background 9 gives 92 + 9 = 101. At least one must be
    // given: with both at -1 a bare CSI m is left, which resets all attributes.
    if (fg >= 0) append_number(out, (fg < 8 ? 30 : 82) + fg);
    if (fg >= 0 && bg >= 0) out.push_back(';');
    if (bg >= 0) append_number(out, (bg < 8 ? 40 : 92) + bg);
  }
  out.push_back('m');
}

void append_foreground(std::string& out, Rgb colour, ColourDepth depth) {
  ShortSequence s(kCsi);
  append_colour(s, 38, colour, depth);
  s.put('m');
  s.append_to(out);
}

void append_background(std::string& out, Rgb colour, ColourDepth depth) {
  ShortSequence s(kCsi);
  append_colour(s, 48, colour, depth);
  s.put('m');
  s.append_to(out);
}

void append_colours(std::string& out, Rgb fg, Rgb bg, ColourDepth depth) {
  ShortSequence s(kCsi);
  append_colour(s, 38, fg, depth);
  s.put(';');
  append_colour(s, 48, bg, depth);
  s.put('m');
  s.append_to(out);
}

std::string osc_set_colour(int ansi_index, Rgb c) {
  std::string s(kOsc);
  s += "4;";
  append_number(s, ansi_index);
  s.push_back(';');
  append_rgb_spec(s, c);
  s += kSt;
  return s;
}

std::string osc_reset_colour(int ansi_index) {
  std::string s(kOsc);
  s += "104;";
  append_number(s, ansi_index);
  s += kSt;
  return s;
}

std::string osc_set_default(DefaultColour which, Rgb c) {
  std::string s(kOsc);
  // The enum's value is the OSC number itself, and adding 100 gives the one that resets it.
  append_number(s, int(which));
  s.push_back(';');
  append_rgb_spec(s, c);
  s += kSt;
  return s;
}

std::string osc_reset_default(DefaultColour which) {
  std::string s(kOsc);
  append_number(s, 100 + int(which));
  s += kSt;
  return s;
}

std::string osc_query_colour(int ansi_index) {
  std::string s(kOsc);
  s += "4;";
  append_number(s, ansi_index);
  s += ";?\a";
  return s;
}

std::string osc_query_default(DefaultColour which) {
  std::string s(kOsc);
  append_number(s, int(which));
  s += ";?\a";
  return s;
}

// No terminator follows: the console takes exactly seven hex digits after the P, one for the
// colour and six for its value.
std::string linux_set_colour(int ansi_index, Rgb c) {
  std::string s(kOsc);
  s.push_back('P');
  s.push_back("0123456789abcdef"[ansi_index & 15]);
  append_hex2(s, c.r);
  append_hex2(s, c.g);
  append_hex2(s, c.b);
  return s;
}

}  // namespace pigmento::terminal
