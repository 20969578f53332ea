// Start-up from a machine file: the PC as the file describes it, after the
// BIOS's power-on and DOS's loading of the program. And the way back: a
// machine file that starts a next run from the PC as it is.
#include <algorithm>
#include <cstring>
#include <map>

#include "pc/emu/dos_services.h"
#include "pc/emu/video_bios.h"

namespace emu {

namespace {

constexpr uint16_t ProgramPsp = 0x0600;
constexpr uint32_t HundredthsADay = 24u * 3600u * 100u;

// The static functionality table that INT 10h AH=1Bh points at.
void write_static_table(Board& board) {
  constexpr uint8_t Table[16] = {
      0xFF, 0xE0, 0x0F,  // modes 00h-07h, 0Dh-0Fh, 10h-13h
      0x00, 0x00, 0x00, 0x00,
      0x07,              // 200, 350 and 400 scan lines in text modes
      0x08,              // character blocks
      0x02,              // active character blocks
      0xFF,              // all display functions
      0x0E,              // DCC, state information, save/restore
      0x00, 0x00,
      0x3F,              // save pointer functions
      0x00,
  };
  const uint32_t base = AddressSpace::linear(video::StaticTableSegment, video::StaticTableOffset);
  for (size_t i = 0; i < sizeof Table; ++i) board.memory.write(uint32_t(base + i), Table[i]);
}

void power_on_bios(Board& board) {
  BiosDataArea& bda = board.bda();
  bda.equipment = 0x0021;  // a diskette drive, 80 x 25 colour
  bda.keyboard_head = bda.keyboard_tail = 0x1E;
  bda.video_control = 0x60;  // 256 KiB of video memory, cursor emulation on
  bda.video_switches = 0x09;
  bda.vga_control = BdaVgaActive | BdaFourHundredLines;
  bda.dcc_index = 0x0B;
  write_static_table(board);
}

void set_adapter(Board& board, const MachineConfig& config) {
  if (!find_video_mode(config.mode)) {
    video::apply_mode(board, 3, false);
    board.bda().video_mode = config.mode;  // a mode the machine cannot show: kept as a number
  } else {
    video::apply_mode(board, config.mode, false);
  }
  if (config.rows == 50) video::apply_font(board, 8);
  if (config.rows == 28) video::apply_font(board, 14);
  for (uint8_t i = 0; i < 16; ++i) ac_write(board.vga, i, config.palette[i]);
  ac_write(board.vga, AcOverscan, config.border);
  pc::Regs r;
  r.ax = 0x1003;
  r.set_bl(config.blink ? 1 : 0);
  board.video(r);
  r = {};
  r.ax = 0x1200;
  r.set_bl(0x31);
  r.set_al(config.palette_loading ? 0 : 1);
  board.video(r);
}

void set_screen(Board& board, const MachineConfig& config) {
  const int columns = board.columns(), rows = board.rows();
  // Page 0's cells follow one another from its first.
  uint8_t* cells = board.memory.at(video::cell_address(board, 0, 0, 0));
  for (int i = 0; i < rows * columns; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = config.attribute;
  }
  // Overrides may also name rows of the memory behind the screen.
  const int memory_rows = int(TextMemorySize) / (columns * 2);
  for (const MachineConfig::Cell& cell : config.cells) {
    if (cell.column < 1 || cell.column > columns || cell.row < 1 || cell.row > memory_rows) continue;
    const uint32_t a = video::cell_address(board, 0, cell.column - 1, cell.row - 1);
    if (cell.character >= 0) board.memory.write(a, uint8_t(cell.character));
    board.memory.write(a + 1, cell.attribute);
  }
  const int column = std::clamp(config.cursor_column, 1, columns) - 1;
  const int row = std::clamp(config.cursor_row, 1, rows) - 1;
  board.bda().cursor_position[0] = uint16_t(row << 8 | column);
  video::apply_cursor_location(board);
}

std::string dos_directory(const std::string& directory) {
  std::string d;
  for (char c : directory) d += (c == '/') ? '\\' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  while (!d.empty() && d.front() == '\\') d.erase(d.begin());
  while (!d.empty() && d.back() == '\\') d.pop_back();
  return d;
}

void load_dos(Board& board, const MachineConfig& config) {
  DosState& dos = board.dos;
  const char drive = (config.drive >= 'a' && config.drive <= 'z') ? char(config.drive - 32) : config.drive;
  dos.drive = (drive >= 'A' && drive <= 'Z') ? uint8_t(drive - 'A') : 2;
  dos.directories[dos.drive] = dos_directory(config.directory);
  dos.disk = dos::drive_root_name(config.disk);
  dos.read_only = config.read_only;
  dos.break_pending = config.break_pending;
  dos.handles.assign(dos::HandleCount, dos::ClosedHandle);
  dos.files.clear();
  dos.files.resize(dos::HandleCount);
  for (int h = 0; h <= 4; ++h) dos.handles[h] = dos::DeviceHandle;

  if (config.stdout_mode == MachineConfig::Stdout::Redirected) {
    board.console.set_kind(DosConsole::Kind::Redirected);
  } else {
    board.console.set_kind(config.ansi ? DosConsole::Kind::Ansi : DosConsole::Kind::Plain);
  }
  board.screen_console.set_kind(config.ansi ? DosConsole::Kind::Ansi : DosConsole::Kind::Plain);
  board.mouse.installed = config.mouse;

  dos.psp = ProgramPsp;
  dos::build_arena(board, ProgramPsp, config.memory);
  ProgramSegmentPrefix psp{};
  psp.int20[0] = 0xCD;
  psp.int20[1] = 0x20;
  psp.memory_top = 0xA000;
  psp.tail_length = 0;
  psp.tail[0] = 0x0D;
  std::memcpy(board.memory.at(uint32_t(ProgramPsp) * 16), &psp, sizeof psp);
}

}  // namespace

void boot(Board& board, const MachineConfig& config) {
  power_on_bios(board);
  set_adapter(board, config);
  set_screen(board, config);
  load_dos(board, config);
  board.take_start_address();
  board.begin_display();
  board.advance_to(0);
  board.bda().timer_ticks = uint32_t(uint64_t(config.time_hundredths % HundredthsADay) * PitHz / 65536u / 100u);
}

MachineConfig take_snapshot(const Board& board, bool with_text) {
  MachineConfig c = board.config;
  const BiosDataArea& bda = board.bda();
  const Vga& vga = board.vga;
  c.mode = bda.video_mode;
  c.rows = board.rows();
  for (uint8_t i = 0; i < 16; ++i) c.palette[i] = vga.ac(i);
  c.border = vga.ac(AcOverscan);
  c.blink = vga.blink();
  c.palette_loading = (bda.vga_control & BdaPaletteLoadingOff) == 0;
  const uint16_t position = bda.cursor_position[bda.active_page & 7];
  c.cursor_column = (position & 0xFF) + 1;
  c.cursor_row = (position >> 8) + 1;

  c.drive = char('A' + board.dos.drive);
  c.directory = board.dos.directories[board.dos.drive];
  c.break_pending = board.dos.break_pending;
  c.time_hundredths = uint32_t((board.config.time_hundredths + board.now / 10000) % HundredthsADay);
  if (!with_text) return c;

  // Text memory: the commonest attribute of the screen's blanks as the
  // base, and every cell that differs from what start-up puts there as an
  // override (blanks in the base on the screen, blanks on light grey behind
  // it, as the mode set leaves them).
  const int columns = board.columns(), rows = board.rows();
  const int memory_rows = int(TextMemorySize) / (columns * 2);
  auto cell_at = [&](int column, int row) {
    const uint32_t a = video::cell_address(board, 0, column, row);
    return std::pair<uint8_t, uint8_t>{board.memory.read(a), board.memory.read(a + 1)};
  };
  std::map<uint8_t, int> counts;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const auto [ch, attribute] = cell_at(column, row);
      if (ch == ' ') ++counts[attribute];
    }
  c.attribute = 0x07;
  int best = 0;
  for (const auto& [attribute, n] : counts)
    if (n > best) best = n, c.attribute = attribute;
  c.cells.clear();
  for (int row = 0; row < memory_rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const auto [ch, attribute] = cell_at(column, row);
      const uint8_t base = row < rows ? c.attribute : 0x07;
      if (ch == ' ' && attribute == base) continue;
      c.cells.push_back(MachineConfig::Cell{column + 1, row + 1, attribute, ch == ' ' ? -1 : ch});
    }
  return c;
}

}  // namespace emu
