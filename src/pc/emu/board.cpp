#include "pc/emu/board.h"

#include "pc/emu/clock.h"
#include "pc/emu/dos_services.h"
#include "pc/emu/video_bios.h"

namespace emu {

GuestBuffer GuestBuffer::program(const pc::Buffer& buffer) {
  GuestBuffer b;
  if (buffer.data) {
    b.data_ = static_cast<uint8_t*>(buffer.data);
    b.size_ = buffer.size;
  }
  return b;
}

GuestBuffer GuestBuffer::far(AddressSpace& memory, uint16_t segment, uint16_t offset) {
  GuestBuffer b;
  b.memory_ = &memory;
  b.segment_ = segment;
  b.offset_ = offset;
  b.size_ = 0x10000u - offset;
  return b;
}

uint8_t GuestBuffer::get(size_t i) const {
  if (i >= size_) return 0;
  return data_ ? data_[i] : memory_->read(segment_, uint16_t(offset_ + i));
}

void GuestBuffer::put(size_t i, uint8_t value) {
  if (i >= size_) return;
  if (data_) {
    data_[i] = value;
  } else {
    memory_->write(segment_, uint16_t(offset_ + i), value);
  }
}

GuestBuffer Call::es_buffer(uint16_t offset) const {
  if (buffer.data) return GuestBuffer::program(buffer);
  if (r.es != 0) return GuestBuffer::far(board.memory, r.es, offset);
  return GuestBuffer();
}

Board::Board(Machine& owner, const MachineConfig& start) : machine(owner), config(start) {}

void Board::take_start_address() { taken_start_address = vga.start_address(); }

void Board::begin_display() {
  shown_start_address = taken_start_address;
  shown_preset_row_scan = vga.crtc(CrtcPresetRowScan) & 0x1F;
}

void Board::advance_to(uint64_t us) {
  if (us <= now) return;
  // A hook may move the clock itself: each step starts from where it is.
  for (;;) {
    const uint64_t frame = frame_at(now);
    const uint64_t display_begins = frame_start_us(frame) + RetraceUs;
    if (now < display_begins && us >= display_begins) begin_display();
    if (frame_at(us) <= frame) break;
    now = frame_start_us(frame + 1);
    ++frames;
    take_start_address();
    if (host) host->vertical_retrace(machine);
  }
  if (us > now) now = us;
  // The BIOS's tick count follows: 1193182 / 65536 ticks a second.
  const uint64_t hundredths = config.time_hundredths + now / 10000;
  bda().timer_ticks = uint32_t((hundredths % (24u * 360000u)) * PitHz / 65536u / 100u);
  if (host) host->time_advanced(machine);
}

void Board::video(pc::Regs& r) {
  Call call{*this, r, {}};
  video_interrupt(call);
}

void Board::dos_output(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  stdout_bytes.insert(stdout_bytes.end(), bytes, bytes + count);
  if (host) host->stdout_written(machine, bytes, count);
  for (size_t i = 0; i < count; ++i) console.write(*this, bytes[i]);
}

void Board::end_program(uint8_t status) {
  dos::close_all_files(*this);
  // DOS puts back the Ctrl-C and critical-error vectors from the PSP.
  dos.break_handler.clear();
  dos.critical_handler.clear();
  exit_status = status;
  throw ProgramEnded{status};
}

uint32_t Board::text_base() const {
  return video::current_mode(*this).mono ? MonoTextBase : ColourTextBase;
}

// Input status register 1. A read that follows another with no other seam
// call between is a poll: the clock jumps to the next change of the
// retrace bit, so waiting for the retrace costs virtual time, never host
// time. Reading it also resets the attribute controller's flip-flop.
uint8_t Board::status_register() {
  const bool polling = last_status_read + 1 == calls;
  last_status_read = calls;
  if (polling) advance_to(next_retrace_change(now));
  vga.reset_flip_flop();
  return in_vertical_retrace(now) ? uint8_t(StatusVerticalRetrace | StatusDisplayInactive) : 0;
}

}  // namespace emu
