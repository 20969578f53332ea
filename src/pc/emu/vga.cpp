/*
 * Keeps the VGA's registers as plain arrays that port calls reach through the last index written,
 * so an index must be set before its data. The free functions at the end hold no state of their
 * own: they build whole register accesses from port calls, whose order matters.
 */
#include "pc/emu/vga.h"

namespace emu {

// Clocking mode 0 leaves SeqScreenOff clear, so screen_on() is true from the start.
Vga::Vga() {
  seq_[0] = 0x03;
  seq_[SeqClockingMode] = 0x00;
  seq_[2] = 0x03;
  seq_[4] = 0x02;
  ac_[AcPlaneEnable] = 0x0F;
}

bool Vga::port_in(uint16_t port, uint8_t& value) {
  // Tested outside the switch because bit 0 of misc_ moves this pair: the initial 67h has it set
  // and gives 3D4h/3D5h.
  if (port == crtc_port()) {
    value = crtc_index_;
    return true;
  }
  if (port == crtc_port() + 1) {
    value = crtc_[crtc_index_ & 0x1F];
    return true;
  }
  switch (port) {
    case PortAcIndexData: value = ac_index_; return true;
    case PortAcRead: value = ac_[ac_index_ & 0x1F]; return true;
    case PortSeqIndex: value = seq_index_; return true;
    case PortSeqData: value = seq_[seq_index_ & 0x07]; return true;
    case PortDacMask: value = dac_mask_; return true;
    case PortDacReadIndex: value = dac_reading_ ? 0x03 : 0x00; return true;
    // Back to a colour number: once colour 5 is written in full the position is 18, which reads as
    // 6.
    case PortDacWriteIndex: value = uint8_t(dac_write_ / 3); return true;
    case PortDacData:
      value = dac_[dac_read_];
      dac_read_ = uint16_t((dac_read_ + 1) % (256 * 3));
      return true;
    case PortMiscRead: value = misc_; return true;
    case PortGcIndex: value = gc_index_; return true;
    case PortGcData: value = gc_[gc_index_ & 0x0F]; return true;
    default: return false;
  }
}

bool Vga::port_out(uint16_t port, uint8_t value) {
  if (port == crtc_port()) {
    crtc_index_ = value;
    return true;
  }
  if (port == crtc_port() + 1) {
    crtc_[crtc_index_ & 0x1F] = value;
    return true;
  }
  switch (port) {
    case PortAcIndexData:
      // The flip-flop alternates index and data; bit 5 of the index says
      // whether the display takes its colours from the palette (1) or the
      // palette is being loaded and the screen shows the overscan (0).
      // The palette registers take values only while the display does not
      // use them (bit 5 clear), as on IBM's VGA.
      if (!ac_data_next_) {
        ac_index_ = value & 0x3F;
      } else if (const uint8_t reg = ac_index_ & 0x1F; reg < 0x10) {
        // A value refused here is lost, yet the flip-flop below still turns, so the next write is
        // taken as an index.
        if ((ac_index_ & AcPaletteSource) == 0) ac_[reg] = value & 0x3F;
      } else if (reg <= AcColourSelect) {
        ac_[reg] = value;
      }
      ac_data_next_ = !ac_data_next_;
      return true;
    case PortMiscWrite: misc_ = value; return true;
    case PortSeqIndex: seq_index_ = value; return true;
    case PortSeqData: seq_[seq_index_ & 0x07] = value; return true;
    case PortDacMask: dac_mask_ = value; return true;
    case PortDacReadIndex:
      dac_read_ = uint16_t(value * 3);
      dac_reading_ = true;
      return true;
    case PortDacWriteIndex:
      dac_write_ = uint16_t(value * 3);
      dac_reading_ = false;
      return true;
    case PortDacData:
      dac_[dac_write_] = value & 0x3F;
      dac_write_ = uint16_t((dac_write_ + 1) % (256 * 3));
      return true;
    case PortGcIndex: gc_index_ = value; return true;
    case PortGcData: gc_[gc_index_ & 0x0F] = value; return true;
    default: return false;
  }
}

// The reset makes the first write an index whatever came before. Bit 5 of `index` must be clear
// for a palette register to take the value. The last write leaves the flip-flop waiting for data,
// so the next access needs a reset too.
void ac_write(Vga& vga, uint8_t index, uint8_t value) {
  vga.reset_flip_flop();
  vga.port_out(PortAcIndexData, index);
  vga.port_out(PortAcIndexData, value);
  vga.port_out(PortAcIndexData, AcPaletteSource);  // the display takes the palette again
}

uint8_t ac_read(Vga& vga, uint8_t index) {
  vga.reset_flip_flop();
  vga.port_out(PortAcIndexData, index);
  uint8_t value = 0;
  vga.port_in(PortAcRead, value);
  // Reading 3C1h does not turn the flip-flop; without this second reset, the 20h below would be
  // stored as data, overwriting register 10h if that was the one read.
  vga.reset_flip_flop();
  vga.port_out(PortAcIndexData, AcPaletteSource);
  return value;
}

void crtc_write(Vga& vga, uint8_t index, uint8_t value) {
  vga.port_out(vga.crtc_port(), index);
  vga.port_out(uint16_t(vga.crtc_port() + 1), value);
}

void seq_write(Vga& vga, uint8_t index, uint8_t value) {
  vga.port_out(PortSeqIndex, index);
  vga.port_out(PortSeqData, value);
}

void dac_write(Vga& vga, uint8_t colour, uint8_t red, uint8_t green, uint8_t blue) {
  vga.port_out(PortDacWriteIndex, colour);
  vga.port_out(PortDacData, red);
  vga.port_out(PortDacData, green);
  vga.port_out(PortDacData, blue);
}

// Uses the DAC's separate read position, so a block write in progress can go on afterwards where
// it stopped.
void dac_read(Vga& vga, uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
  vga.port_out(PortDacReadIndex, colour);
  vga.port_in(PortDacData, red);
  vga.port_in(PortDacData, green);
  vga.port_in(PortDacData, blue);
}

}  // namespace emu
