// The VGA's registers as programs reach them through ports: attribute
// controller (3C0h/3C1h), sequencer (3C4h/3C5h), DAC (3C6h-3C9h),
// miscellaneous output (3C2h/3CCh), graphics controller (3CEh/3CFh) and CRT
// controller (3D4h/3D5h, or 3B4h/3B5h when the miscellaneous output selects
// monochrome addressing). The input status register is the board's, since it
// follows the clock; reading it resets the attribute controller's flip-flop.
#pragma once

#include <cstdint>

namespace emu {

// Attribute controller registers.
inline constexpr uint8_t AcModeControl = 0x10;
inline constexpr uint8_t AcOverscan = 0x11;
inline constexpr uint8_t AcPlaneEnable = 0x12;
inline constexpr uint8_t AcPanning = 0x13;
inline constexpr uint8_t AcColourSelect = 0x14;
inline constexpr uint8_t AcModeBlink = 0x08;        // mode control bit 3
inline constexpr uint8_t AcPaletteSource = 0x20;    // index bit 5: display uses the palette

// CRT controller registers.
inline constexpr uint8_t CrtcPresetRowScan = 0x08;
inline constexpr uint8_t CrtcMaxScanLine = 0x09;
inline constexpr uint8_t CrtcCursorStart = 0x0A;
inline constexpr uint8_t CrtcCursorEnd = 0x0B;
inline constexpr uint8_t CrtcStartHigh = 0x0C;
inline constexpr uint8_t CrtcStartLow = 0x0D;
inline constexpr uint8_t CrtcCursorHigh = 0x0E;
inline constexpr uint8_t CrtcCursorLow = 0x0F;

// Sequencer clocking mode register and its screen-off bit.
inline constexpr uint8_t SeqClockingMode = 0x01;
inline constexpr uint8_t SeqScreenOff = 0x20;

// Input status register 1.
inline constexpr uint8_t StatusDisplayInactive = 0x01;
inline constexpr uint8_t StatusVerticalRetrace = 0x08;

// Ports.
inline constexpr uint16_t PortAcIndexData = 0x3C0;
inline constexpr uint16_t PortAcRead = 0x3C1;
inline constexpr uint16_t PortMiscWrite = 0x3C2;
inline constexpr uint16_t PortSeqIndex = 0x3C4;
inline constexpr uint16_t PortSeqData = 0x3C5;
inline constexpr uint16_t PortDacMask = 0x3C6;
inline constexpr uint16_t PortDacReadIndex = 0x3C7;  // write: read index; read: DAC state
inline constexpr uint16_t PortDacWriteIndex = 0x3C8;
inline constexpr uint16_t PortDacData = 0x3C9;
inline constexpr uint16_t PortMiscRead = 0x3CC;
inline constexpr uint16_t PortGcIndex = 0x3CE;
inline constexpr uint16_t PortGcData = 0x3CF;
inline constexpr uint16_t PortCrtcColour = 0x3D4;
inline constexpr uint16_t PortCrtcMono = 0x3B4;
inline constexpr uint16_t StatusOffset = 6;  // input status 1 = CRTC index port + 6

class Vga {
 public:
  Vga();

  // Ports 3C0h-3CFh and the CRTC pair at crtc_port(); false when the port
  // is not the VGA's.
  bool port_in(uint16_t port, uint8_t& value);
  bool port_out(uint16_t port, uint8_t value);

  uint16_t crtc_port() const { return (misc_ & 0x01) ? PortCrtcColour : PortCrtcMono; }
  bool is_status_port(uint16_t port) const { return port == crtc_port() + StatusOffset; }
  void reset_flip_flop() { ac_data_next_ = false; }

  // Direct views, for the board's observers and the BIOS's reads.
  uint8_t ac(uint8_t index) const { return ac_[index & 0x1F]; }
  uint8_t crtc(uint8_t index) const { return crtc_[index & 0x1F]; }
  uint8_t sequencer(uint8_t index) const { return seq_[index & 0x07]; }
  bool palette_source() const { return (ac_index_ & AcPaletteSource) != 0; }
  const uint8_t* dac() const { return dac_; }
  const uint8_t* palette() const { return ac_; }  // attribute controller registers 00h-0Fh
  uint8_t misc() const { return misc_; }
  uint16_t start_address() const { return uint16_t(crtc_[CrtcStartHigh] << 8 | crtc_[CrtcStartLow]); }
  bool screen_on() const { return (seq_[SeqClockingMode] & SeqScreenOff) == 0; }
  bool blink() const { return (ac_[AcModeControl] & AcModeBlink) != 0; }

 private:
  // Attribute controller: 21 registers, one port for index and data with a
  // flip-flop between them.
  uint8_t ac_[0x20] = {};
  uint8_t ac_index_ = AcPaletteSource;
  bool ac_data_next_ = false;
  // DAC: 256 colours of 6-bit red, green, blue.
  uint8_t dac_[256 * 3] = {};
  uint8_t dac_mask_ = 0xFF;
  uint16_t dac_write_ = 0;  // colour x 3 + component
  uint16_t dac_read_ = 0;
  bool dac_reading_ = false;
  uint8_t seq_[8] = {};
  uint8_t seq_index_ = 0;
  uint8_t gc_[16] = {};
  uint8_t gc_index_ = 0;
  uint8_t crtc_[0x20] = {};
  uint8_t crtc_index_ = 0;
  uint8_t misc_ = 0x67;  // colour addressing, 28 MHz clock, 400 lines
};

// Register writes as the BIOS makes them, through the ports.
void ac_write(Vga& vga, uint8_t index, uint8_t value);
uint8_t ac_read(Vga& vga, uint8_t index);
void crtc_write(Vga& vga, uint8_t index, uint8_t value);
void seq_write(Vga& vga, uint8_t index, uint8_t value);
void dac_write(Vga& vga, uint8_t colour, uint8_t red, uint8_t green, uint8_t blue);
void dac_read(Vga& vga, uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace emu
