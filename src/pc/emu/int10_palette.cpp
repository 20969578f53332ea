// Palette services (AH=10h): the attribute controller's palette, overscan
// and mode control registers, and the DAC.
#include "pc/emu/video_bios.h"

namespace emu::video {

namespace {

constexpr size_t PaletteSetSize = 17;  // 16 palette registers, then the overscan register

}  // namespace

// 1000h: BL = register, BH = value.
void set_palette_register(Call& call) {
  if (call.r.bl() <= AcColourSelect) ac_write(call.board.vga, call.r.bl(), call.r.bh());
}

// 1001h: BH = overscan colour.
void set_overscan(Call& call) { ac_write(call.board.vga, AcOverscan, call.r.bh()); }

// 1002h: ES:DX = 17 bytes, palette registers 0-15 and the overscan register.
void set_palette_set(Call& call) {
  const GuestBuffer buffer = call.es_buffer(call.r.dx);
  for (size_t i = 0; i < PaletteSetSize && i < buffer.size(); ++i)
    ac_write(call.board.vga, i < 16 ? uint8_t(i) : AcOverscan, buffer.get(i));
}

// 1003h: BL = 0 bright backgrounds, 1 blinking. The mode control register
// of the attribute controller, mirrored into the BIOS's CGA mode image.
void set_blink(Call& call) {
  const uint8_t bl = call.r.bl();
  if (bl > 1) return;
  Board& board = call.board;
  const uint8_t mode = ac_read(board.vga, AcModeControl);
  ac_write(board.vga, AcModeControl, uint8_t(bl ? mode | AcModeBlink : mode & ~AcModeBlink));
  BiosDataArea& bda = board.bda();
  bda.mode_control = uint8_t(bl ? bda.mode_control | CgaModeBlink : bda.mode_control & ~CgaModeBlink);
}

// 1007h: BL = register -> BH = value.
void get_palette_register(Call& call) {
  if (call.r.bl() <= AcColourSelect) call.r.set_bh(ac_read(call.board.vga, call.r.bl()));
}

// 1008h: -> BH = overscan colour.
void get_overscan(Call& call) { call.r.set_bh(ac_read(call.board.vga, AcOverscan)); }

// 1009h: ES:DX = 17-byte buffer for the palette registers and overscan.
void get_palette_set(Call& call) {
  GuestBuffer buffer = call.es_buffer(call.r.dx);
  for (size_t i = 0; i < PaletteSetSize && i < buffer.size(); ++i)
    buffer.put(i, ac_read(call.board.vga, i < 16 ? uint8_t(i) : AcOverscan));
}

// 1010h: BX = colour, DH = red, CH = green, CL = blue.
void set_dac_colour(Call& call) {
  dac_write(call.board.vga, uint8_t(call.r.bx), call.r.dh(), call.r.ch(), call.r.cl());
}

// 1012h: BX = first colour, CX = count, ES:DX = red, green, blue triples.
void set_dac_block(Call& call) {
  const GuestBuffer buffer = call.es_buffer(call.r.dx);
  for (size_t i = 0; i < call.r.cx && i * 3 + 2 < buffer.size(); ++i)
    dac_write(call.board.vga, uint8_t(call.r.bx + i), buffer.get(i * 3), buffer.get(i * 3 + 1),
              buffer.get(i * 3 + 2));
}

// 1015h: BX = colour -> DH = red, CH = green, CL = blue.
void get_dac_colour(Call& call) {
  uint8_t red, green, blue;
  dac_read(call.board.vga, uint8_t(call.r.bx), red, green, blue);
  call.r.set_dh(red);
  call.r.set_ch(green);
  call.r.set_cl(blue);
}

// 1017h: BX = first colour, CX = count, ES:DX = buffer for the triples.
void get_dac_block(Call& call) {
  GuestBuffer buffer = call.es_buffer(call.r.dx);
  for (size_t i = 0; i < call.r.cx && i * 3 + 2 < buffer.size(); ++i) {
    uint8_t red, green, blue;
    dac_read(call.board.vga, uint8_t(call.r.bx + i), red, green, blue);
    buffer.put(i * 3, red);
    buffer.put(i * 3 + 1, green);
    buffer.put(i * 3 + 2, blue);
  }
}

// 1018h: BL = PEL mask.
void set_dac_mask(Call& call) { call.board.vga.port_out(PortDacMask, call.r.bl()); }

// 1019h: -> BL = PEL mask.
void get_dac_mask(Call& call) {
  uint8_t mask = 0;
  call.board.vga.port_in(PortDacMask, mask);
  call.r.set_bl(mask);
}

}  // namespace emu::video
