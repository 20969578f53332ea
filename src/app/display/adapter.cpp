// The video adapter services: palette, overscan and blink through the video
// BIOS, the cursor shape, default-palette loading, screen refresh, and the
// display start programmed into the CRT controller.
#include "app/display/adapter.h"

#include "app/startup/app_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// BIOS data area words (segment 0040h).
constexpr uint16_t BiosColumns = 0x4A;    // character columns per row
constexpr uint16_t BiosCrtcPort = 0x63;   // CRT controller index port (3D4h colour)
constexpr uint16_t BiosCharHeight = 0x85; // scan lines per character

// CRT controller registers and the input status register.
constexpr uint8_t CrtcPresetRowScan = 0x08;
constexpr uint8_t CrtcStartHigh = 0x0C;
constexpr uint8_t CrtcStartLow = 0x0D;
constexpr uint16_t InputStatusOffset = 6;  // input status 1 = CRTC index port + 6
constexpr uint8_t VerticalRetrace = 0x08;

// INT 10h AH=1Bh: the miscellaneous-state byte of the state buffer and its
// blink bit.
constexpr uint16_t StateBufferSize = 64;
constexpr uint8_t StateMiscByte = 0x2D;
constexpr uint8_t StateBlinkBit = 0x20;

void video(pc::Regs& r, pc::Buffer buffer = {}) { pc::interrupt(pc::Vector::Video, r, buffer); }

void crtc_write(uint16_t port, uint8_t index, uint8_t value) {
  pc::port_out(port, index);
  pc::port_out(uint16_t(port + 1), value);
}

void wait_retrace(uint16_t status_port, bool in_retrace) {
  while (((pc::port_in(status_port) & VerticalRetrace) != 0) != in_retrace) {
  }
}

}  // namespace

void read_palette_set(PaletteSet& out) {
  pc::Regs r;
  r.ax = 0x1009;  // read all palette registers and overscan into ES:DX
  video(r, pc::Buffer{out.registers, sizeof out.registers, pc::BufferReg::DX});
}

void write_palette_set(const PaletteSet& in) {
  PaletteSet copy = in;  // the BIOS reads it; the buffer is the program's own
  pc::Regs r;
  r.ax = 0x1002;  // set all palette registers and overscan from ES:DX
  video(r, pc::Buffer{copy.registers, sizeof copy.registers, pc::BufferReg::DX});
}

uint8_t read_border() {
  pc::Regs r;
  r.ax = 0x1008;  // read overscan register -> BH
  video(r);
  return r.bh();
}

void write_border(uint8_t value) {
  pc::Regs r;
  r.ax = 0x1001;  // set overscan register from BH
  r.set_bh(value);
  video(r);
  app_state.palette[16] = value;
}

void set_blink(uint8_t on) {
  pc::Regs r;
  r.ax = 0x1003;  // toggle intensity/blinking: BL 1 blink, 0 bright background
  r.set_bl(on != 0 ? 1 : 0);
  video(r);
}

uint8_t read_blink_state() {
  uint8_t state[StateBufferSize] = {};
  pc::Regs r;
  r.ax = 0x1B00;  // functionality and state information into ES:DI
  r.bx = 0;
  video(r, pc::Buffer{state, StateBufferSize, pc::BufferReg::DI});
  if (r.al() != 0x1B) return 1;  // the BIOS does not know the call: assume blink
  return (state[StateMiscByte] & StateBlinkBit) != 0 ? 1 : 0;
}

void set_cursor_shape(uint16_t shape) {
  pc::Regs r;
  r.ax = 0x0100;  // set cursor shape: CH start, CL end
  r.cx = shape;
  video(r);
}

void set_palette_loading(uint8_t disable) {
  pc::Regs r;
  r.ax = uint16_t(0x1200 | disable);  // AH=12h BL=31h: default palette loading, AL 1 off
  r.bx = 0x0031;
  video(r);
}

void set_screen_refresh(uint8_t on) {
  pc::Regs r;
  r.ax = on ? 0x1200 : 0x1201;  // AH=12h BL=36h: video refresh, AL 0 on, 1 off
  r.bx = 0x0036;
  video(r);
}

namespace {

// Writes the start address at once and the preset row scan in the retrace
// that follows; returns at the start of that retrace.
void write_display_start(uint16_t port, uint16_t status, uint16_t scan_lines) {
  uint16_t height = pc::peek_word(pc::BiosDataSegment, BiosCharHeight);
  if (height == 0) height = 16;
  const uint16_t rows = uint16_t(scan_lines / height);
  const uint16_t lines = uint16_t(scan_lines % height);
  const uint16_t start = uint16_t(rows * pc::peek_word(pc::BiosDataSegment, BiosColumns));
  crtc_write(port, CrtcStartLow, uint8_t(start));
  crtc_write(port, CrtcStartHigh, uint8_t(start >> 8));
  wait_retrace(status, true);
  crtc_write(port, CrtcPresetRowScan, uint8_t(lines));
}

uint16_t crtc_port() { return pc::peek_word(pc::BiosDataSegment, BiosCrtcPort); }

}  // namespace

void set_display_start(uint16_t scan_lines) {
  const uint16_t port = crtc_port();
  const uint16_t status = uint16_t(port + InputStatusOffset);
  // Start at the end of a retrace: the start address is taken in the
  // displayed part of the frame, the preset row scan in the next retrace.
  wait_retrace(status, true);
  wait_retrace(status, false);
  write_display_start(port, status, scan_lines);
}

void step_display_start(uint16_t scan_lines) {
  const uint16_t port = crtc_port();
  const uint16_t status = uint16_t(port + InputStatusOffset);
  // The last step returned at the start of a retrace. Work that outlasted
  // that retrace (a slow CPU) finds the next frame's display under way: the
  // start address can still be written for the coming retrace, and waiting
  // for the retrace to begin first would show the last step a second frame.
  wait_retrace(status, false);
  write_display_start(port, status, scan_lines);
}

}  // namespace app
