// Video modes, display pages and the character generator.
#include <algorithm>

#include "pc/emu/video_bios.h"

namespace emu::video {

namespace {

constexpr uint16_t DefaultCursor = 0x0607;  // lines 6-7 of an 8-line cell, emulated for taller ones
constexpr uint16_t BlankCell = 0x0720;      // blank on light grey
constexpr int TextScanLines = 400;

uint16_t page_size_for(int columns, int rows) {
  return uint16_t((columns * rows * 2 + 0xFF) & ~0xFF);
}

// Video memory lies whole below 1 MiB, so it is cleared as one block.
void clear_memory(Board& board, const VideoMode& mode) {
  uint8_t* memory = board.memory.at(mode.memory);
  if (mode.text) {
    for (uint32_t a = 0; a < TextMemorySize; a += 2) {
      memory[a] = uint8_t(BlankCell);
      memory[a + 1] = uint8_t(BlankCell >> 8);
    }
  } else {
    std::fill_n(memory, mode.memory == 0xA0000 ? 0x10000 : 0x4000, uint8_t(0));
  }
}

void load_default_palette(Board& board, const VideoMode& mode) {
  const uint8_t* palette = default_palette(mode);
  for (uint8_t i = 0; i < 16; ++i) ac_write(board.vga, i, palette[i]);
  ac_write(board.vga, AcOverscan, 0);
  for (int c = 0; c < 256; ++c) {
    uint8_t red, green, blue;
    default_dac_colour(mode, c, red, green, blue);
    dac_write(board.vga, uint8_t(c), red, green, blue);
  }
}

}  // namespace

const VideoMode& current_mode(const Board& board) {
  const VideoMode* mode = find_video_mode(board.bda().video_mode);
  return mode ? *mode : *find_video_mode(3);
}

void apply_mode(Board& board, uint8_t number, bool keep_memory) {
  const VideoMode* found = find_video_mode(number);
  if (!found) return;  // the BIOS ignores modes it does not have
  const VideoMode& mode = *found;
  BiosDataArea& bda = board.bda();
  Vga& vga = board.vga;

  // Sequencer off while the mode is loaded, then on: a mode set turns the
  // screen on.
  seq_write(vga, SeqClockingMode, SeqScreenOff);
  vga.port_out(PortMiscWrite, mode.mono ? 0x66 : 0x67);
  crtc_write(vga, CrtcMaxScanLine, uint8_t((mode.char_height - 1) | (mode.text ? 0 : 0x40)));
  crtc_write(vga, 0x12, uint8_t(TextScanLines - 1));  // vertical display end, low byte
  crtc_write(vga, CrtcPresetRowScan, 0);
  crtc_write(vga, CrtcStartHigh, 0);
  crtc_write(vga, CrtcStartLow, 0);

  // Default-palette loading disabled (BDA 89h bit 3) keeps what a program
  // put into the palette: the 16 palette registers, the overscan register
  // and the DAC. The mode control register is no palette but part of the
  // mode, so it is loaded either way: every mode set turns blinking on, as
  // a VGA BIOS's register table does.
  if ((bda.vga_control & BdaPaletteLoadingOff) == 0) {
    load_default_palette(board, mode);
    if (board.host) board.host->default_palette_loaded(board.machine);
  }
  ac_write(vga, AcModeControl, mode.ac_mode);
  ac_write(vga, AcPlaneEnable, 0x0F);
  ac_write(vga, AcPanning, mode.text ? 0x08 : 0x00);
  ac_write(vga, AcColourSelect, 0x00);

  bda.video_mode = number;
  bda.columns = mode.columns;
  bda.page_size = mode.page_size;
  bda.page_start = 0;
  for (int page = 0; page < 8; ++page) bda.cursor_position[page] = 0;
  bda.active_page = 0;
  bda.crtc_port = vga.crtc_port();
  bda.mode_control = mode.cga_mode;
  bda.colour_select = mode.columns == 80 ? 0x30 : 0x3F;
  bda.rows_minus_one = uint8_t(mode.rows - 1);
  bda.char_height = mode.char_height;
  bda.video_control = uint8_t((bda.video_control & ~BdaKeptMemory) | (keep_memory ? BdaKeptMemory : 0));
  bda.vga_control = uint8_t(bda.vga_control | BdaVgaActive | BdaFourHundredLines);
  bda.equipment = uint16_t((bda.equipment & ~0x30) | (mode.mono ? 0x30 : 0x20));

  if (!keep_memory) clear_memory(board, mode);
  apply_cursor_shape(board, DefaultCursor);
  apply_cursor_location(board);
  seq_write(vga, SeqClockingMode, 0x00);
}

void apply_font(Board& board, int char_height) {
  const VideoMode& mode = current_mode(board);
  if (!mode.text) return;
  BiosDataArea& bda = board.bda();
  const int rows = TextScanLines / char_height;
  bda.char_height = uint16_t(char_height);
  bda.rows_minus_one = uint8_t(rows - 1);
  bda.page_size = page_size_for(bda.columns, rows);
  crtc_write(board.vga, CrtcMaxScanLine,
             uint8_t((board.vga.crtc(CrtcMaxScanLine) & 0xE0) | (char_height - 1)));
  crtc_write(board.vga, 0x12, uint8_t(rows * char_height - 1));
  apply_cursor_shape(board, DefaultCursor);
}

// 00h: AL = mode, bit 7 set keeps video memory.
void set_mode(Call& call) {
  apply_mode(call.board, call.r.al() & 0x7F, (call.r.al() & 0x80) != 0);
}

// 05h: AL = page.
void select_page(Call& call) {
  Board& board = call.board;
  const VideoMode& mode = current_mode(board);
  const uint8_t page = call.r.al();
  if (page >= mode.pages) return;
  BiosDataArea& bda = board.bda();
  bda.active_page = page;
  bda.page_start = uint16_t(page * bda.page_size);
  const uint16_t start = mode.text ? uint16_t(bda.page_start / 2) : bda.page_start;
  crtc_write(board.vga, CrtcStartHigh, uint8_t(start >> 8));
  crtc_write(board.vga, CrtcStartLow, uint8_t(start));
  apply_cursor_location(board);
}

// 0Fh: AL = mode (bit 7: memory was kept), AH = columns, BH = page.
void get_mode(Call& call) {
  const BiosDataArea& bda = call.board.bda();
  call.r.set_al(uint8_t(bda.video_mode | (bda.video_control & BdaKeptMemory)));
  call.r.set_ah(uint8_t(bda.columns));
  call.r.set_bh(bda.active_page);
}

void load_font_8x14(Call& call) { apply_font(call.board, 14); }
void load_font_8x8(Call& call) { apply_font(call.board, 8); }
void load_font_8x16(Call& call) { apply_font(call.board, 16); }

}  // namespace emu::video
