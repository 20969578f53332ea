// KEEP.COM: stays resident holding all conventional memory but N KiB, so
// that the next program starts with exactly that much free (the DOSBox
// tests of low memory).
//
//   KEEP N      N KiB stay free (N x 64 paragraphs, the block DOS gives the
//               next program); ends with status 1 when there is not that
//               much, or too much to keep
//
// A .COM is given the largest free block; terminate-and-stay-resident
// (INT 21h AH=31h) cuts that block to what is kept, and the rest of it is
// the free block behind, one paragraph of it taken by its control block.
// Built like PIGMENTO.COM, on the same start-up code and seam.
#include "pc/pc.h"

namespace {

constexpr uint16_t ParagraphsPerKib = 64;
constexpr uint16_t ControlBlock = 1;  // the paragraph in front of the free block

uint16_t tail_number(uint16_t psp, bool& valid) {
  const uint8_t length = pc::peek(psp, 0x80);
  uint32_t value = 0;
  valid = false;
  for (uint8_t i = 0; i < length; ++i) {
    const uint8_t ch = pc::peek(psp, uint16_t(0x81 + i));
    if (ch == ' ') continue;
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    valid = value <= 640;
  }
  return uint16_t(value);
}

}  // namespace

extern "C" char __program_paragraphs[];

extern "C" uint8_t dos_main() {
  pc::Regs r;
  r.ax = 0x6200;  // INT 21h AH=62h: PSP segment -> BX
  pc::interrupt(pc::Vector::Dos, r);
  const uint16_t psp = r.bx;
  bool valid;
  const uint16_t free_kib = tail_number(psp, valid);
  const uint16_t block = uint16_t(pc::peek_word(psp, 0x02) - psp);  // as DOS gave it
  const uint32_t wanted = uint32_t(free_kib) * ParagraphsPerKib + ControlBlock;
  const uint16_t own = uint16_t(reinterpret_cast<uintptr_t>(__program_paragraphs));
  if (!valid || wanted + own > block) return 1;
  r = {};
  r.ax = 0x3100;  // INT 21h AH=31h: stay resident with DX paragraphs, status 0
  r.dx = uint16_t(block - wanted);
  pc::interrupt(pc::Vector::Dos, r);
  return 1;  // not reached
}
