// PROBE.COM: what the VGA adapter holds, for the DOSBox tests.
//
//   PROBE [FILE [/S]]   writes the state to FILE (default PROBE.TXT); with
//                       /S also the screen
//   PROBE SET n0,...,n15,border,blink,loading
//                       puts a state into the adapter through the video BIOS
//                       (blink 1: blinking, loading 1: a mode set loads the
//                       default palette)
//   PROBE KEYS w1,w2,...
//                       puts keystrokes into the keyboard BIOS's buffer
//                       (INT 16h AH=05h) for the next program: each word is
//                       the scan code x 256 + the character, in hex (at
//                       most 15, what the buffer holds)
//   PROBE STACK FILE bottom,top
//                       how much of the stack area [bottom, top) of the
//                       program that ran before in this memory was used:
//                       start-up zeroes it, so the lowest non-zero byte is
//                       as deep as the stack went ("stack_used N" in FILE;
//                       the area must lie above PROBE.COM's own memory)
//
// The state file has one line per item, a name and decimal numbers:
//   palette  16 attribute controller palette registers, read at the ports
//   border   overscan register (index 11h), read at the ports
//   blink    mode control register (index 10h) bit 3
//   bios_palette  the 17 bytes that INT 10h AX=1009h returns
//   bios_blink    bit 5 of byte 2Dh of the INT 10h AH=1Bh state information
//   loading  1 when BIOS data byte 40:89h bit 3 (palette loading off) is clear
//   mode, rows, cursor (column row, 1-based), attribute (under the cursor)
//   cursor_shape  BIOS data 40:60h (start line x 256 + end line)
//   break_flag    1 when BIOS data byte 40:71h bit 7 (Ctrl-Break pressed) is set
//   dos_break     DOS's BREAK switch (INT 21h AX=3300h): 1 on, 0 off
//   memory   paragraphs (16 bytes) of the memory block DOS gave PROBE.COM:
//            what a program started now finds (its environment's copy
//            taken off the free memory first)
//   with /S, per screen row: "row N", the 80 attributes in hex, "|" and the
//   80 characters
//
// Built like PIGMENTO.COM, on the same start-up code and seam.
#include "pc/pc.h"

namespace {

constexpr uint16_t InputStatus = 0x3DA;
constexpr uint16_t AttributeIndex = 0x3C0;
constexpr uint16_t AttributeRead = 0x3C1;
constexpr uint8_t PaletteAddressSource = 0x20;  // keep the display on while indexing

uint8_t read_attribute_register(uint8_t index) {
  pc::port_in(InputStatus);  // flip-flop to the index state
  pc::port_out(AttributeIndex, uint8_t(index | PaletteAddressSource));
  const uint8_t value = pc::port_in(AttributeRead);
  pc::port_in(InputStatus);
  return value;
}

struct Line {
  char bytes[280];
  uint16_t length = 0;
  void add(const char* text) {
    while (*text) bytes[length++] = *text++;
  }
  void add_number(uint16_t n) {
    char digits[6];
    int count = 0;
    do {
      digits[count++] = char('0' + n % 10);
      n /= 10;
    } while (n != 0);
    bytes[length++] = ' ';
    while (count > 0) bytes[length++] = digits[--count];
  }
};

uint16_t file_handle;
uint16_t memory_at_start;  // paragraphs of this program's block as DOS handed it over

void write_line(Line& line) {
  line.add("\r\n");
  pc::Regs r;
  r.ax = 0x4000;
  r.bx = file_handle;
  r.cx = line.length;
  pc::interrupt(pc::Vector::Dos, r, {line.bytes, line.length, pc::BufferReg::DX});
  line.length = 0;
}

// The command tail from the PSP, as a C string.
char tail[128];

void read_tail() {
  pc::Regs r;
  r.ax = 0x6200;
  pc::interrupt(pc::Vector::Dos, r);
  const uint8_t length = pc::peek(r.bx, 0x80);
  uint8_t n = 0;
  for (uint8_t i = 0; i < length && i < 126; ++i) {
    const uint8_t ch = pc::peek(r.bx, uint16_t(0x81 + i));
    if (ch == 0x0D) break;
    if (ch > ' ' || (n > 0 && tail[n - 1] != ' ')) tail[n++] = char(ch <= ' ' ? ' ' : ch);
  }
  while (n > 0 && tail[n - 1] == ' ') --n;
  tail[n] = 0;
}

void dump_screen(Line& line) {
  const uint8_t rows = uint8_t(pc::peek(pc::BiosDataSegment, 0x84) + 1);
  const uint16_t start = pc::peek_word(pc::BiosDataSegment, 0x4E);
  for (uint8_t row = 0; row < rows; ++row) {
    line.add("row");
    line.add_number(uint16_t(row + 1));
    line.add(" ");
    for (uint8_t column = 0; column < 80; ++column) {
      const uint8_t attribute = pc::peek(pc::TextVideoSegment, uint16_t(start + row * 160 + column * 2 + 1));
      line.bytes[line.length++] = "0123456789ABCDEF"[attribute >> 4];
      line.bytes[line.length++] = "0123456789ABCDEF"[attribute & 15];
    }
    line.add("|");
    for (uint8_t column = 0; column < 80; ++column) {
      line.bytes[line.length++] = char(pc::peek(pc::TextVideoSegment, uint16_t(start + row * 160 + column * 2)));
    }
    write_line(line);
  }
}

void create_file(const char* name) {
  pc::Regs r;
  r.ax = 0x3C00;
  r.cx = 0;
  uint16_t name_length = 0;
  while (name[name_length]) ++name_length;
  pc::interrupt(pc::Vector::Dos, r, {const_cast<char*>(name), uint16_t(name_length + 1), pc::BufferReg::DX});
  if (r.carry()) pc::end_program(1);
  file_handle = r.ax;
}

void close_file() {
  pc::Regs r;
  r.ax = 0x3E00;
  r.bx = file_handle;
  pc::interrupt(pc::Vector::Dos, r);
}

void dump(const char* name, bool screen) {
  create_file(name);
  pc::Regs r;
  Line line;
  line.add("palette");
  for (uint8_t i = 0; i < 16; ++i) line.add_number(read_attribute_register(i));
  write_line(line);
  line.add("border");
  line.add_number(read_attribute_register(0x11));
  write_line(line);
  line.add("blink");
  line.add_number((read_attribute_register(0x10) >> 3) & 1);
  write_line(line);

  uint8_t bios_palette[17] = {};
  r = {};
  r.ax = 0x1009;
  pc::interrupt(pc::Vector::Video, r, {bios_palette, sizeof bios_palette, pc::BufferReg::DX});
  line.add("bios_palette");
  for (uint8_t value : bios_palette) line.add_number(value);
  write_line(line);

  uint8_t state[64] = {};
  r = {};
  r.ax = 0x1B00;
  r.bx = 0;
  pc::interrupt(pc::Vector::Video, r, {state, sizeof state, pc::BufferReg::DI});
  line.add("bios_blink");
  line.add_number(r.al() == 0x1B ? (state[0x2D] >> 5) & 1 : 2);
  write_line(line);

  line.add("loading");
  line.add_number((pc::peek(pc::BiosDataSegment, 0x89) & 0x08) == 0 ? 1 : 0);
  write_line(line);
  line.add("mode");
  line.add_number(pc::peek(pc::BiosDataSegment, 0x49));
  write_line(line);
  line.add("rows");
  line.add_number(uint16_t(pc::peek(pc::BiosDataSegment, 0x84) + 1));
  write_line(line);
  const uint16_t cursor = pc::peek_word(pc::BiosDataSegment, 0x50);
  line.add("cursor");
  line.add_number(uint16_t((cursor & 0xFF) + 1));
  line.add_number(uint16_t((cursor >> 8) + 1));
  write_line(line);
  r = {};
  r.ax = 0x0800;
  pc::interrupt(pc::Vector::Video, r);
  line.add("attribute");
  line.add_number(r.ah());
  write_line(line);
  line.add("cursor_shape");
  line.add_number(pc::peek_word(pc::BiosDataSegment, 0x60));
  write_line(line);
  line.add("break_flag");
  line.add_number((pc::peek(pc::BiosDataSegment, 0x71) & 0x80) != 0 ? 1 : 0);
  write_line(line);
  r = {};
  r.ax = 0x3300;
  pc::interrupt(pc::Vector::Dos, r);
  line.add("dos_break");
  line.add_number(r.dl());
  write_line(line);
  line.add("memory");
  line.add_number(memory_at_start);
  write_line(line);
  if (screen) dump_screen(line);
  close_file();
}

// "n0,n1,..." into up to `count` values; returns how many were given.
uint8_t read_list(const char* text, uint8_t* values, uint8_t count) {
  uint8_t n = 0;
  uint16_t value = 0;
  bool any = false;
  for (;; ++text) {
    if (*text >= '0' && *text <= '9') {
      value = uint16_t(value * 10 + (*text - '0'));
      any = true;
    } else {
      if (any && n < count) values[n++] = uint8_t(value);
      value = 0;
      any = false;
      if (*text == 0) return n;
    }
  }
}

void set_state(const char* list) {
  uint8_t values[19] = {};
  if (read_list(list, values, 19) != 19) pc::end_program(2);
  pc::Regs r;
  r.ax = 0x1002;  // all 16 palette registers and the overscan register
  pc::interrupt(pc::Vector::Video, r, {values, 17, pc::BufferReg::DX});
  r = {};
  r.ax = 0x1003;
  r.bx = values[17];
  pc::interrupt(pc::Vector::Video, r);
  r = {};
  r.ax = uint16_t(0x1200 | (values[18] ? 0 : 1));
  r.bx = 0x31;
  pc::interrupt(pc::Vector::Video, r);
}

// "w1,w2,..." in hex; ends with status 2 on a word the buffer did not take.
void store_keys(const char* list) {
  uint16_t word = 0;
  bool any = false;
  for (;; ++list) {
    const char ch = *list;
    const int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (digit >= 0) {
      word = uint16_t(word * 16 + digit);
      any = true;
      continue;
    }
    if (any) {
      pc::Regs r;
      r.ax = 0x0500;
      r.cx = word;
      pc::interrupt(pc::Vector::Keyboard, r);
      if (r.al() != 0) pc::end_program(2);  // the buffer is full
    }
    word = 0;
    any = false;
    if (ch == 0) return;
  }
}

extern "C" char __bss_end[];

// "FILE bottom,top"
void measure_stack(char* args) {
  char* numbers = args;
  while (*numbers && *numbers != ' ') ++numbers;
  if (*numbers == 0) pc::end_program(2);
  *numbers++ = 0;
  uint16_t bounds[2] = {0, 0};
  // Two decimal numbers separated by a comma.
  uint8_t which = 0;
  for (char* p = numbers; *p && which < 2; ++p) {
    if (*p >= '0' && *p <= '9') bounds[which] = uint16_t(bounds[which] * 10 + (*p - '0'));
    else if (*p == ',') ++which;
  }
  const uint16_t bottom = bounds[0], top = bounds[1];
  if (bottom >= top || bottom < uint16_t(reinterpret_cast<uintptr_t>(__bss_end))) pc::end_program(2);
  uint16_t seg;
  asm("movw %%ds, %0" : "=r"(seg));
  uint16_t lowest = top;
  for (uint16_t offset = bottom; offset < top; ++offset) {
    if (pc::peek(seg, offset) != 0) {
      lowest = offset;
      break;
    }
  }
  create_file(args);
  Line line;
  line.add("stack_used");
  line.add_number(uint16_t(top - lowest));
  write_line(line);
  line.add("stack_size");
  line.add_number(uint16_t(top - bottom));
  write_line(line);
  close_file();
}

}  // namespace

// PSP:0002 is the first segment beyond the block; start-up has since shrunk
// the block, the PSP keeps the size DOS gave.
void note_memory() {
  pc::Regs r;
  r.ax = 0x6200;
  pc::interrupt(pc::Vector::Dos, r);
  memory_at_start = uint16_t(pc::peek_word(r.bx, 0x02) - r.bx);
}

extern "C" uint8_t dos_main() {
  note_memory();
  read_tail();
  if (tail[0] == 'S' && tail[1] == 'E' && tail[2] == 'T' && tail[3] == ' ') {
    set_state(tail + 4);
  } else if (tail[0] == 'K' && tail[1] == 'E' && tail[2] == 'Y' && tail[3] == 'S' && tail[4] == ' ') {
    store_keys(tail + 5);
  } else if (tail[0] == 'S' && tail[1] == 'T' && tail[2] == 'A' && tail[3] == 'C' && tail[4] == 'K' &&
             tail[5] == ' ') {
    measure_stack(tail + 6);
  } else {
    // "FILE /S": the name ends at the blank.
    bool screen = false;
    for (char* p = tail; *p; ++p) {
      if (*p == ' ') {
        screen = p[1] == '/' && (p[2] == 'S' || p[2] == 's');
        *p = 0;
        break;
      }
    }
    dump(tail[0] != 0 ? tail : "PROBE.TXT", screen);
  }
  return 0;
}
