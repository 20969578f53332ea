// Memory blocks from DOS, counted in paragraphs of 16 bytes.
#include "app/display/console.h"
#include "app/display/console_state.h"
#include "pc/pc.h"

namespace app {

namespace {

constexpr uint8_t OutOfMemory = 203;     // the run-time's "heap overflow"
constexpr uint8_t InvalidPointer = 204;  // the run-time's "invalid pointer operation"

uint16_t paragraphs(uint16_t size) { return uint16_t((uint32_t(size) + 15u) >> 4); }

}  // namespace

uint16_t take_block(uint16_t size) {
  pc::Regs r;
  r.ax = 0x4800;  // INT 21h AH=48h: allocate BX paragraphs -> AX segment
  r.bx = paragraphs(size);
  pc::interrupt(pc::Vector::Dos, r);
  if (r.carry()) runtime_error(OutOfMemory, uint16_t(FaultSite::TakeBlock));
  return r.ax;
}

bool block_available(uint16_t size) {
  pc::Regs r;
  r.ax = 0x4800;  // more than DOS ever has: it fails and says the largest block in BX
  r.bx = 0xFFFF;
  pc::interrupt(pc::Vector::Dos, r);
  return r.carry() && r.ax == 8 && r.bx >= paragraphs(size);
}

void give_back_block(uint16_t segment, uint16_t /*size*/) {
  pc::Regs r;
  r.ax = 0x4900;  // INT 21h AH=49h: free the block at ES
  r.es = segment;
  pc::interrupt(pc::Vector::Dos, r);
  // A segment that is no block of ours is a fault of the program.
  if (r.carry()) runtime_error(InvalidPointer, uint16_t(FaultSite::GiveBackBlock));
}

}  // namespace app
