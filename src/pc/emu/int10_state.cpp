// Alternate select (AH=12h), display combination (1Ah) and functionality
// and state information (1Bh).
#include <algorithm>
#include <cstring>

#include "pc/emu/video_bios.h"

namespace emu::video {

namespace {

constexpr uint8_t Supported12h = 0x12;   // AL when an alternate-select function exists
constexpr uint8_t Supported1Ah = 0x1A;
constexpr uint8_t Supported1Bh = 0x1B;
constexpr uint8_t DccVgaColour = 0x08;
constexpr uint8_t DccVgaMono = 0x07;

}  // namespace

// BL=10h: -> BH = 0 colour, BL = 3 (256 KiB), CH = feature bits, CL = switches.
void ega_information(Call& call) {
  call.r.set_bh(current_mode(call.board).mono ? 1 : 0);
  call.r.set_bl(3);
  call.r.set_ch(0);
  call.r.set_cl(0x09);
}

// BL=30h: AL = 0 200, 1 350, 2 400 scan lines at the next mode set. The
// machine shows 400-line text only; the call is answered.
void select_scan_lines(Call& call) { call.r.set_al(Supported12h); }

// BL=31h: AL = 0 a mode set loads the default palette, 1 it keeps it.
void palette_loading(Call& call) {
  BiosDataArea& bda = call.board.bda();
  const uint8_t al = call.r.al();
  if (al > 1) return;
  bda.vga_control = uint8_t(al ? bda.vga_control | BdaPaletteLoadingOff : bda.vga_control & ~BdaPaletteLoadingOff);
  call.r.set_al(Supported12h);
}

// BL=32h: AL = 0 enable, 1 disable video addressing. Answered, no effect.
void video_addressing(Call& call) { call.r.set_al(Supported12h); }

// BL=33h: AL = 0 enable, 1 disable grey-scale summing. Answered, no effect.
void grey_summing(Call& call) { call.r.set_al(Supported12h); }

// BL=34h: AL = 0 enable, 1 disable cursor emulation.
void cursor_emulation(Call& call) {
  BiosDataArea& bda = call.board.bda();
  const uint8_t al = call.r.al();
  if (al > 1) return;
  bda.video_control =
      uint8_t(al ? bda.video_control | BdaNoCursorEmulation : bda.video_control & ~BdaNoCursorEmulation);
  call.r.set_al(Supported12h);
}

// BL=36h: AL = 0 refresh on, 1 refresh off (screen blank): the sequencer's
// screen-off bit.
void screen_refresh(Call& call) {
  const uint8_t al = call.r.al();
  if (al > 1) return;
  Vga& vga = call.board.vga;
  const uint8_t clocking = vga.sequencer(SeqClockingMode);
  seq_write(vga, SeqClockingMode, uint8_t(al ? clocking | SeqScreenOff : clocking & ~SeqScreenOff));
  call.r.set_al(Supported12h);
}

// 1Ah: AL = 0 read -> BL active, BH alternate display code; AL = 1 write.
// An EGA's BIOS does not have the call.
void display_combination(Call& call) {
  Board& board = call.board;
  if (board.config.adapter == MachineConfig::Adapter::Ega) return;
  if (call.r.al() == 0x00) {
    call.r.set_bl(current_mode(board).mono ? DccVgaMono : DccVgaColour);
    call.r.set_bh(0x00);
    call.r.set_al(Supported1Ah);
  } else if (call.r.al() == 0x01) {
    call.r.set_al(Supported1Ah);
  }
}

// 1Bh: BX = 0, ES:DI = 64-byte buffer for the state information.
void state_information(Call& call) {
  Board& board = call.board;
  if (!board.config.state_info || call.r.bx != 0) return;
  const BiosDataArea& bda = board.bda();
  const VideoMode& mode = current_mode(board);
  VideoStateBuffer s{};
  s.static_table_offset = StaticTableOffset;
  s.static_table_segment = StaticTableSegment;
  s.video_mode = bda.video_mode;
  s.columns = bda.columns;
  s.page_size = bda.page_size;
  s.page_start = bda.page_start;
  for (int page = 0; page < 8; ++page) s.cursor_position[page] = bda.cursor_position[page];
  s.cursor_end = uint8_t(bda.cursor_shape);
  s.cursor_start = uint8_t(bda.cursor_shape >> 8);
  s.active_page = bda.active_page;
  s.crtc_port = bda.crtc_port;
  s.mode_control = bda.mode_control;
  s.colour_select = bda.colour_select;
  s.rows = uint8_t(bda.rows_minus_one + 1);
  s.char_height = bda.char_height;
  s.active_dcc = mode.mono ? DccVgaMono : DccVgaColour;
  s.alternate_dcc = 0;
  s.colours = mode.mono ? 0 : mode.number == 0x13 ? 256 : 16;
  s.pages = mode.pages;
  s.scan_lines = mode.scan_lines;
  s.misc_state = uint8_t(((bda.vga_control & BdaPaletteLoadingOff) ? StatePaletteLoadingOff : 0) |
                         ((bda.video_control & BdaNoCursorEmulation) ? 0 : StateCursorEmulation) |
                         (board.vga.blink() ? StateBlink : 0));
  s.video_memory = 3;
  uint8_t bytes[sizeof s];
  std::memcpy(bytes, &s, sizeof s);
  GuestBuffer buffer = call.es_buffer(call.r.di);
  for (size_t i = 0; i < sizeof bytes && i < buffer.size(); ++i) buffer.put(i, bytes[i]);
  call.r.set_al(Supported1Bh);
}

}  // namespace emu::video
