// The seam: everything the program may ask of a PC.
//
// The program reaches the machine only through these calls, shaped after the
// PC itself: software interrupts with a register block, port input and
// output, far memory by segment and offset, and program end. There are two
// implementations: src/pc/dos (a real PC, inline assembly) and src/pc/emu
// (the emulated PC). The program never learns which one it runs on.
//
// Freestanding: this header uses nothing beyond <stdint.h>-level types.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace pc {

// FLAGS bits that services report through.
inline constexpr uint16_t CarryFlag = 0x0001;
inline constexpr uint16_t ZeroFlag = 0x0040;

// A register block. The 8-bit halves are reached through accessors so the
// block stays a plain struct with no aliasing tricks.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t es = 0;     // only for services that take a segment in ES (21h/49h, 21h/4Ah)
  uint16_t flags = 0;  // out: the FLAGS the service returned (carry, zero)

  uint8_t al() const { return uint8_t(ax); }
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  bool carry() const { return (flags & CarryFlag) != 0; }
  bool zero() const { return (flags & ZeroFlag) != 0; }
};

// The software interrupts the program uses.
enum class Vector : uint8_t {
  Video = 0x10,           // video BIOS
  SystemServices = 0x15,  // system BIOS: AH=86h microsecond wait
  Keyboard = 0x16,        // keyboard BIOS
  Dos = 0x21,             // DOS
  Mouse = 0x33,           // mouse driver
};

// Which register carries the offset of a buffer in the program's own memory.
// The segment is the program's data segment: ES for the video BIOS services
// (ES:DX, ES:DI), DS for DOS (DS:DX, DS:SI).
enum class BufferReg : uint8_t { None, DX, DI, SI };

// A buffer handed to a service beside the registers. `size` bounds what the
// service may read or write; the real PC ignores it, the emulated PC keeps
// to it.
struct Buffer {
  void* data = nullptr;
  uint16_t size = 0;
  BufferReg reg = BufferReg::None;
};

// Issues software interrupt `vector` with the registers in `regs`, which
// receive the registers and flags the service returns. With a buffer, the
// named register is set to the buffer's offset (and ES or DS to the
// program's segment) before the call.
void interrupt(Vector vector, Regs& regs, Buffer buffer = {});

// Port input and output, one byte.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// Far memory by segment and offset.
uint8_t peek(uint16_t segment, uint16_t offset);
void poke(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peek_word(uint16_t segment, uint16_t offset);
void poke_word(uint16_t segment, uint16_t offset, uint16_t value);
// Copies between far memory and the program's own memory, and within far
// memory. Counts stay within one 64 KiB segment on both sides.
void copy_from_far(void* dest, uint16_t segment, uint16_t offset, uint16_t count);
void copy_to_far(uint16_t segment, uint16_t offset, const void* src, uint16_t count);
void copy_far(uint16_t dest_segment, uint16_t dest_offset, uint16_t src_segment,
              uint16_t src_offset, uint16_t count);

// Ends the program with an exit status (DOS: INT 21h AH=4Ch). Never returns.
[[noreturn]] void end_program(uint8_t status);

// Well-known segments.
inline constexpr uint16_t BiosDataSegment = 0x0040;
inline constexpr uint16_t TextVideoSegment = 0xB800;

}  // namespace pc
