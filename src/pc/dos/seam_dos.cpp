// The seam over a real PC: software interrupts, port I/O, far memory and
// program end in inline assembly, for the 16-bit build (g++ -m16).
//
// The program's memory is one segment: CS = DS = ES = SS. ES is changed only
// inside a single asm statement and put back from DS before it ends; far
// memory goes through FS, which the compiler never uses.
#include "pc/pc.h"

namespace pc {
namespace {

// ES handed to a service, ES and FLAGS it returned. Globals rather than asm
// operands: six registers are already bound to the register block, and
// global operands are addressed absolutely, never relative to ESP, so they
// stay valid across the pushes inside the asm.
uint16_t es_in;
uint16_t es_out;
uint16_t flags_out;

uint16_t data_segment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// One stub per vector: "int N" and a 16-bit return. The interrupt number
// of INT is an immediate, so each vector has its own; one asm statement
// calls whichever is wanted.
asm(R"(
        .pushsection .text.pc_interrupt_stubs, "ax", @progbits
pc_int_10:  int $0x10
        retw
pc_int_15:  int $0x15
        retw
pc_int_16:  int $0x16
        retw
pc_int_21:  int $0x21
        retw
pc_int_33:  int $0x33
        retw
        .popsection
)");
extern "C" char pc_int_10[], pc_int_15[], pc_int_16[], pc_int_21[], pc_int_33[];

uint16_t stub;  // the stub to call, a global for the same reason as es_in

// Calls the stub with the registers. EBP carries the stub's address and is
// saved around the call: some BIOSes change BP. A handler that returns with
// RETF 2 instead of IRET hands back its own flags: the direction flag is
// cleared again, as the compiled code expects.
void raise(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx, uint16_t& si, uint16_t& di) {
  uint16_t a = ax, b = bx, c = cx, d = dx, s = si, i = di;
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %[stub], %%bp\n\t"
      "movw %[es_in], %%es\n\t"
      "callw *%%bp\n\t"
      "pushfw\n\t"
      "popw %[flags]\n\t"
      "cld\n\t"
      "movw %%es, %[es_out]\n\t"
      "pushw %%ds\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(s), "+D"(i), [flags] "=m"(flags_out),
        [es_out] "=m"(es_out)
      : [es_in] "m"(es_in), [stub] "m"(stub)
      : "cc", "memory");
  ax = a, bx = b, cx = c, dx = d, si = s, di = i;
}

}  // namespace

void interrupt(Vector vector, Regs& regs, Buffer buffer) {
  uint16_t ax = regs.ax, bx = regs.bx, cx = regs.cx, dx = regs.dx, si = regs.si, di = regs.di;
  const uint16_t ds = data_segment();
  es_in = regs.es != 0 ? regs.es : ds;
  if (buffer.reg != BufferReg::None) {
    // The buffer lies in the program's own segment: ES (video BIOS) and DS
    // (DOS) both hold it, and the named register its offset.
    const uint16_t offset = uint16_t(reinterpret_cast<uintptr_t>(buffer.data));
    es_in = ds;
    if (buffer.reg == BufferReg::DX) dx = offset;
    if (buffer.reg == BufferReg::DI) di = offset;
    if (buffer.reg == BufferReg::SI) si = offset;
  }
  flags_out = 0;
  es_out = es_in;
  const char* target = nullptr;
  switch (vector) {
    case Vector::Video: target = pc_int_10; break;
    case Vector::SystemServices: target = pc_int_15; break;
    case Vector::Keyboard: target = pc_int_16; break;
    case Vector::Dos: target = pc_int_21; break;
    case Vector::Mouse: target = pc_int_33; break;
  }
  // Early DOS leaves the mouse vector 0000:00CCh null when no driver is
  // loaded: calling through it would jump to address 0. The registers then
  // come back unchanged, which the program reads as "no mouse".
  if (vector == Vector::Mouse && peek_word(0, 0x33 * 4) == 0 && peek_word(0, 0x33 * 4 + 2) == 0)
    target = nullptr;
  if (target != nullptr) {
    stub = uint16_t(reinterpret_cast<uintptr_t>(target));
    raise(ax, bx, cx, dx, si, di);
  } else if (vector != Vector::Mouse) {
    flags_out = CarryFlag;
  }
  regs.ax = ax, regs.bx = bx, regs.cx = cx, regs.dx = dx, regs.si = si, regs.di = di;
  regs.es = es_out;
  regs.flags = flags_out;
}

uint8_t port_in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

void port_out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

uint8_t peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "rm"(segment), "r"(uint32_t(offset))
               : "memory");
  return value;
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
               :
               : "rm"(segment), "r"(uint32_t(offset)), "q"(value)
               : "memory");
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "rm"(segment), "r"(uint32_t(offset))
               : "memory");
  return value;
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%k1)"
               :
               : "rm"(segment), "r"(uint32_t(offset)), "r"(value)
               : "memory");
}

void copy_from_far(void* dest, uint16_t segment, uint16_t offset, uint16_t count) {
  uint32_t d = uint16_t(reinterpret_cast<uintptr_t>(dest)), s = offset, c = count;
  asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%si), %%es:(%%di)"
               : "+D"(d), "+S"(s), "+c"(c)
               : "rm"(segment)
               : "memory");
}

void copy_to_far(uint16_t segment, uint16_t offset, const void* src, uint16_t count) {
  uint32_t d = offset, s = uint16_t(reinterpret_cast<uintptr_t>(src)), c = count;
  asm volatile(
      "movw %w3, %%es\n\t"
      "rep movsb (%%si), %%es:(%%di)\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(d), "+S"(s), "+c"(c)
      : "rm"(segment)
      : "memory");
}

void copy_far(uint16_t dest_segment, uint16_t dest_offset, uint16_t src_segment,
              uint16_t src_offset, uint16_t count) {
  // Overlapping ranges copy as memmove does: backwards when the destination
  // lies above the source.
  const uint32_t dest_linear = uint32_t(dest_segment) * 16 + dest_offset;
  const uint32_t src_linear = uint32_t(src_segment) * 16 + src_offset;
  const bool backwards = count != 0 && dest_linear > src_linear && dest_linear < src_linear + count;
  uint32_t d = dest_offset, s = src_offset, c = count;
  if (backwards) d += count - 1, s += count - 1;
  asm volatile(
      "movw %w3, %%fs\n\t"
      "movw %w4, %%es\n\t"
      "testb %b5, %b5\n\t"
      "jz 1f\n\t"
      "std\n"
      "1:\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
      "cld\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+D"(d), "+S"(s), "+c"(c)
      : "rm"(src_segment), "rm"(dest_segment), "q"(uint8_t(backwards))
      : "cc", "memory");
}

[[noreturn]] void end_program(uint8_t status) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}

}  // namespace pc
