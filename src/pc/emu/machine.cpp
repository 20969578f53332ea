// The machine's public face: the seam's calls, the host's input, the clock
// and what the PC holds, over the board.
#include "pc/emu/machine.h"

#include <algorithm>
#include <cstring>

#include "pc/emu/board.h"
#include "pc/emu/clock.h"

namespace emu {

// Holds the one Board behind Machine and passes each public call on to it, to its memory, video,
// speaker, keyboard and DOS state, or to the interrupt handlers. Calls from the program's seam add
// one to board.calls before they act, while the host's input, clock and view calls here leave that
// count alone, so a new seam call must count too. The Board is built with a reference to its
// Machine because the handlers give that Machine to the host's hooks.
struct Machine::Impl {
  Impl(Machine& machine, const MachineConfig& config) : board(machine, config) {}
  Board board;
};

// Booting runs in the constructor body, when impl_ already points at a complete Board; a call back
// into this Machine any earlier would have nothing to reach.
Machine::Machine(const MachineConfig& config) : impl_(new Impl(*this, config)) { boot(impl_->board, config); }

// Impl is complete only in this file, so the delete has to stand here and not in the header.
Machine::~Machine() { delete impl_; }

// Only the pointer is stored: the host must live as long as the machine may call it. Null means no
// host, which mouse_interrupt tests for before its hook.
void Machine::set_host(MachineHost* host) { impl_->board.host = host; }

void Machine::set_command_tail(const std::string& tail) {
  Board& b = impl_->board;
  // A segment counts paragraphs of 16 bytes: a PSP at segment 1234h starts at linear 12340h.
  ProgramSegmentPrefix* psp = reinterpret_cast<ProgramSegmentPrefix*>(b.memory.at(uint32_t(b.dos.psp) * 16));
  // One byte of the field is kept back for the closing 0Dh; a longer tail is cut without an error.
  // The stored length does not count the 0Dh.
  const size_t length = std::min<size_t>(tail.size(), sizeof psp->tail - 1);
  psp->tail_length = uint8_t(length);
  std::memcpy(psp->tail, tail.data(), length);
  psp->tail[length] = 0x0D;
}

void Machine::interrupt(pc::Vector vector, pc::Regs& regs, pc::Buffer buffer) {
  Board& b = impl_->board;
  ++b.calls;
  // Cleared for each call, so a flag the caller finds set was set by this call and not left from
  // the one before.
  regs.flags = 0;
  // The registers go in by reference: a handler writes its results straight into the caller's set.
  Call call{b, regs, buffer};
  switch (vector) {
    case pc::Vector::Video: return video_interrupt(call);
    case pc::Vector::SystemServices: return system_interrupt(call);
    case pc::Vector::Keyboard: return keyboard_interrupt(call);
    case pc::Vector::Dos: return dos_interrupt(call);
    case pc::Vector::Mouse: return mouse_interrupt(call);
  }
}

uint8_t Machine::port_in(uint16_t port) {
  Board& b = impl_->board;
  ++b.calls;
  // Asked before the VGA's own ports, because the status value comes from the board and not from
  // the VGA object.
  if (b.vga.is_status_port(port)) return b.status_register();
  uint8_t value = 0xFF;
  if (b.vga.port_in(port, value)) return value;
  if (port == PortSpeakerGate) return b.speaker.gate_value();
  return 0xFF;  // nothing answers
}

void Machine::port_out(uint16_t port, uint8_t value) {
  Board& b = impl_->board;
  ++b.calls;
  // The VGA has the first claim on a port; only what it turns down reaches the speaker, whose
  // writes carry the virtual time so that tones are timed by the machine's clock.
  if (b.vga.port_out(port, value)) return;
  switch (port) {
    case PortPitControl: return b.speaker.control(value, b.now);
    case PortPitCounter2: return b.speaker.counter(value, b.now);
    case PortSpeakerGate: return b.speaker.gate(value, b.now);
    default: return;
  }
}

uint8_t Machine::peek(uint16_t segment, uint16_t offset) {
  ++impl_->board.calls;
  return impl_->board.memory.read(segment, offset);
}

void Machine::poke(uint16_t segment, uint16_t offset, uint8_t value) {
  ++impl_->board.calls;
  impl_->board.memory.write(segment, offset, value);
}

uint16_t Machine::peek_word(uint16_t segment, uint16_t offset) {
  ++impl_->board.calls;
  return impl_->board.memory.read_word(segment, offset);
}

void Machine::poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
  ++impl_->board.calls;
  impl_->board.memory.write_word(segment, offset, value);
}

void Machine::copy_from_far(void* dest, uint16_t segment, uint16_t offset, uint16_t count) {
  ++impl_->board.calls;
  impl_->board.memory.read_block(segment, offset, static_cast<uint8_t*>(dest), count);
}

void Machine::copy_to_far(uint16_t segment, uint16_t offset, const void* src, uint16_t count) {
  ++impl_->board.calls;
  impl_->board.memory.write_block(segment, offset, static_cast<const uint8_t*>(src), count);
}

void Machine::copy_far(uint16_t dest_segment, uint16_t dest_offset, uint16_t src_segment,
                       uint16_t src_offset, uint16_t count) {
  ++impl_->board.calls;
  AddressSpace& m = impl_->board.memory;
  // Overlap is judged on linear addresses, since two pairs can name one byte: B800:0010 and
  // B801:0000 are both B8010h. memmove handles that, but only for runs that do not wrap; 20h bytes
  // from offset FFF0h go on at 0000h after 16 bytes.
  if (AddressSpace::contiguous(src_segment, src_offset, count) &&
      AddressSpace::contiguous(dest_segment, dest_offset, count)) {
    std::memmove(m.at(AddressSpace::linear(dest_segment, dest_offset)),
                 m.at(AddressSpace::linear(src_segment, src_offset)), count);
    return;
  }
  // A side that wraps: all of the source first, then the destination.
  std::vector<uint8_t> bytes(count);
  m.read_block(src_segment, src_offset, bytes.data(), count);
  m.write_block(dest_segment, dest_offset, bytes.data(), count);
}

void Machine::end_program(uint8_t status) {
  ++impl_->board.calls;
  // Must leave by an exception: the declaration is [[noreturn]], so coming back from here would be
  // undefined behaviour.
  impl_->board.end_program(status);
}

// 1E61h, for example, is scan code 1Eh with the character 'a'.
void Machine::push_key(uint16_t scan_and_char) { store_key(impl_->board, scan_and_char); }

// Ctrl-Break: the keyboard BIOS's break handler sets the break flag and
// puts the word 0000h into the buffer; then it calls INT 1Bh, where DOS
// notes the break for itself.
void Machine::press_ctrl_break() {
  Board& b = impl_->board;
  // Or-ed in, so that the other bits of the byte stay.
  b.bda().break_flag |= BdaBreakPressed;
  store_key(b, 0x0000);
  b.dos.break_pending = true;  // DOS's INT 1Bh handler: sensed at its next check
}

bool Machine::keyboard_buffer_empty() const { return impl_->board.keyboard.keys.empty(); }

// Stores the position unclamped; pointer() and INT 33h function 3 bound it and round it to a cell
// when they read it.
void Machine::set_pointer(uint16_t x, uint16_t y, uint16_t buttons) {
  MouseState& mouse = impl_->board.mouse;
  mouse.x = x;
  mouse.y = y;
  mouse.buttons = buttons;
}

uint64_t Machine::now_us() const { return impl_->board.now; }
void Machine::advance_to(uint64_t us) { impl_->board.advance_to(us); }
uint64_t Machine::frames() const { return impl_->board.frames; }

Machine::AdapterView Machine::adapter() const {
  const Board& b = impl_->board;
  const BiosDataArea& bda = b.bda();
  AdapterView v{};
  for (uint8_t i = 0; i < 16; ++i) v.palette[i] = b.vga.ac(i);
  v.border = b.vga.ac(AcOverscan);
  v.blink = b.vga.blink();
  // The BIOS bit means "off", so the view turns it round.
  v.palette_loading = (bda.vga_control & BdaPaletteLoadingOff) == 0;
  v.mode = bda.video_mode;
  v.rows = b.rows();
  v.refresh = b.vga.screen_on();
  v.start_address = b.vga.start_address();
  // The low five bits are the row scan; the rest of the register is left out.
  v.preset_row_scan = b.vga.crtc(CrtcPresetRowScan) & 0x1F;
  v.shown_start_address = b.shown_start_address;
  v.shown_preset_row_scan = b.shown_preset_row_scan;
  v.cursor_shape = bda.cursor_shape;
  v.char_height = bda.char_height;
  v.columns = b.columns();
  v.cursor_start = b.vga.crtc(CrtcCursorStart);
  v.cursor_end = b.vga.crtc(CrtcCursorEnd);
  // The CRTC splits the cell number over two registers: 01h and 90h give 0190h, cell 400, the
  // start of the sixth row at 80 columns.
  v.cursor_location = uint16_t(b.vga.crtc(CrtcCursorHigh) << 8 | b.vga.crtc(CrtcCursorLow));
  v.palette_source = b.vga.palette_source();
  return v;
}

const uint8_t* Machine::dac() const { return impl_->board.vga.dac(); }
const uint8_t* Machine::palette_registers() const { return impl_->board.vga.palette(); }
// Points into the emulated memory itself, so later writes by the program show through it.
const uint8_t* Machine::text_memory() const { return impl_->board.memory.at(impl_->board.text_base()); }

std::pair<int, int> Machine::cursor() const {
  const BiosDataArea& bda = impl_->board.bda();
  // The mask keeps the page within the BIOS's eight cursor positions. The high byte is the row and
  // the low byte the column, both from 0: 184Fh gives column 80, row 25.
  const uint16_t position = bda.cursor_position[bda.active_page & 7];
  return {(position & 0xFF) + 1, (position >> 8) + 1};
}

std::vector<Tone> Machine::tones() const { return impl_->board.speaker.tones(impl_->board.now); }
size_t Machine::tones_finished() const { return impl_->board.speaker.finished_count(); }
Tone Machine::finished_tone(size_t i) const { return impl_->board.speaker.finished(i); }
std::optional<Tone> Machine::tone_sounding() const { return impl_->board.speaker.sounding_tone(impl_->board.now); }
const std::vector<uint8_t>& Machine::stdout_bytes() const { return impl_->board.stdout_bytes; }
// The status is negative while the program runs, so an exit with status 0 counts as ended.
bool Machine::program_ended() const { return impl_->board.exit_status >= 0; }
int Machine::exit_status() const { return impl_->board.exit_status; }
bool Machine::mouse_installed() const { return impl_->board.mouse.installed; }
// Visibility is a count, not a flag: hides add up. After a reset (-1) and one hide (-2) it takes
// two shows to reach 0.
bool Machine::pointer_visible() const { return impl_->board.mouse.installed && impl_->board.mouse.visibility == 0; }

Machine::Pointer Machine::pointer() const {
  const Board& b = impl_->board;
  // Bounds as in the driver's own answers: at 80 columns an x of 700 becomes 639 and then 632, the
  // left edge of the last cell.
  const int max_x = b.columns() * 8 - 1, max_y = b.rows() * 8 - 1;
  return Pointer{uint16_t(std::min<int>(b.mouse.x, max_x) & ~7), uint16_t(std::min<int>(b.mouse.y, max_y) & ~7),
                 b.mouse.buttons};
}

uint8_t Machine::console_attribute() const { return impl_->board.console.attribute(); }

Machine::DosFailure Machine::last_dos_failure() const {
  const DosState& dos = impl_->board.dos;
  return {dos.failed_function, dos.failed_error, dos.last_file_name};
}
const uint8_t* Machine::memory() const { return impl_->board.memory.at(0); }

MachineConfig Machine::snapshot(Text text) const { return take_snapshot(impl_->board, text == Text::Kept); }

}  // namespace emu
