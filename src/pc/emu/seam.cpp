// The seam (pc/pc.h) on the emulated PC: every call goes to the bound machine.
#include <cstdio>
#include <cstdlib>

#include "pc/emu/machine.h"
#include "pc/pc.h"

namespace emu {

namespace {

// Never deleted here, so whoever binds a machine must keep it alive for as long as seam calls can
// come.
Machine* bound = nullptr;

// Checks the binding on each call and stops the process when there is none, because seam calls
// such as peek have no way to report failure in their result.
Machine& machine() {
  if (!bound) {
    std::fputs("pigmento: a seam call with no emulated PC bound\n", stderr);
    std::abort();
  }
  return *bound;
}

}  // namespace

// Replaces an earlier binding without a check; null unbinds, and the next seam call then aborts.
void bind_machine(Machine* machine) { bound = machine; }
// May return null; unlike machine() it can be asked with nothing bound.
Machine* bound_machine() { return bound; }

}  // namespace emu

namespace pc {

// Like the calls below, looks up the binding afresh, so a newly bound machine takes over from the
// next call.
void interrupt(Vector vector, Regs& regs, Buffer buffer) { emu::machine().interrupt(vector, regs, buffer); }
uint8_t port_in(uint16_t port) { return emu::machine().port_in(port); }
void port_out(uint16_t port, uint8_t value) { emu::machine().port_out(port, value); }
uint8_t peek(uint16_t segment, uint16_t offset) { return emu::machine().peek(segment, offset); }
void poke(uint16_t segment, uint16_t offset, uint8_t value) { emu::machine().poke(segment, offset, value); }
uint16_t peek_word(uint16_t segment, uint16_t offset) { return emu::machine().peek_word(segment, offset); }
void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
  emu::machine().poke_word(segment, offset, value);
}
void copy_from_far(void* dest, uint16_t segment, uint16_t offset, uint16_t count) {
  emu::machine().copy_from_far(dest, segment, offset, count);
}
void copy_to_far(uint16_t segment, uint16_t offset, const void* src, uint16_t count) {
  emu::machine().copy_to_far(segment, offset, src, count);
}
void copy_far(uint16_t dest_segment, uint16_t dest_offset, uint16_t src_segment, uint16_t src_offset,
              uint16_t count) {
  emu::machine().copy_far(dest_segment, dest_offset, src_segment, src_offset, count);
}
void end_program(uint8_t status) { emu::machine().end_program(status); }

}  // namespace pc
