// The emulated PC: a model of exactly the parts of a VGA PC that a text-mode
// DOS program touches, driven by a host. Knows nothing of the program that
// runs on it.
//
// The program runs natively; its seam calls (pc/pc.h) land in the machine
// bound with `bind_machine`. Time is one virtual clock in microseconds that
// every wait, retrace poll and clock read uses.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/emu/video_modes.h"
#include "pc/pc.h"

namespace emu {

// Everything a machine file can say. Defaults are a freshly booted VGA PC.
struct MachineConfig {
  enum class Adapter { Vga, Ega };
  enum class Stdout { Console, Redirected };
  struct Cell {
    int column = 1, row = 1;  // 1-based
    uint8_t attribute = 7;
    int character = -1;  // -1: keep the blank
  };

  Adapter adapter = Adapter::Vga;
  uint8_t mode = 3;
  int rows = 25;
  std::array<uint8_t, 16> palette = DefaultColourPalette;
  uint8_t border = 0;
  bool blink = true;
  bool state_info = true;
  bool palette_loading = true;
  int cursor_column = 1, cursor_row = 2;  // 1-based
  uint8_t attribute = 7;
  std::vector<Cell> cells;
  bool ansi = true;
  Stdout stdout_mode = Stdout::Console;
  bool mouse = true;
  char drive = 'C';
  std::string directory;  // DOS form, no drive, no leading backslash
  std::string disk = ".";
  bool read_only = false;
  // Floppy drives with no disk in them ("A", "AB"): every file access there
  // is a critical error, "drive not ready".
  std::string empty_drives;
  // Time of day at start, in hundredths of a second since midnight.
  uint32_t time_hundredths = 12u * 3600u * 100u;
  // A Ctrl-Break that DOS noted (INT 1Bh) and has not sensed yet: it
  // outlives the program that was running, and the next DOS call that
  // looks for a break takes it, as the next program of a batch file would.
  bool break_pending = false;
  uint32_t memory = 600000;
};

// Thrown out of the program when it ends (INT 21h AH=4Ch or pc::end_program).
struct ProgramEnded {
  uint8_t status = 0;
};

// Thrown out of the program when the host stops the run.
struct RunStopped {
  enum class Reason { Waiting, Timeout, Interrupted } reason = Reason::Waiting;
  int signal = 0;  // Interrupted: the host's signal that stopped it, if one did
};

class Machine;

// What the machine asks of whoever runs it. Every hook may throw RunStopped.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // The program checked or read the keyboard and found the buffer empty.
  // `repeated` is true when the program did nothing else since its last such
  // check: it is polling. The host may push keys, move time or stop the run.
  virtual void keyboard_empty(Machine&, bool /*repeated*/) {}
  // The program is about to read the mouse pointer (INT 33h AX=3).
  virtual void pointer_read(Machine&) {}
  // Virtual time moved forward to machine.now_us().
  virtual void time_advanced(Machine&) {}
  // A vertical retrace began.
  virtual void vertical_retrace(Machine&) {}
  // Bytes the program wrote to DOS standard output.
  virtual void stdout_written(Machine&, const uint8_t* /*data*/, size_t /*count*/) {}
  // A mode set loaded the mode's default palette registers, border and DAC
  // (default-palette loading was enabled).
  virtual void default_palette_loaded(Machine&) {}
};

// One tone of the speaker.
struct Tone {
  uint32_t hz = 0;
  uint64_t start_us = 0;
  uint64_t duration_us = 0;
};

class Machine {
 public:
  explicit Machine(const MachineConfig& config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void set_host(MachineHost* host);
  // The DOS command tail as the program's PSP holds it (without the 0Dh).
  void set_command_tail(const std::string& tail);

  // The seam.
  void interrupt(pc::Vector vector, pc::Regs& regs, pc::Buffer buffer);
  uint8_t port_in(uint16_t port);
  void port_out(uint16_t port, uint8_t value);
  uint8_t peek(uint16_t segment, uint16_t offset);
  void poke(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t peek_word(uint16_t segment, uint16_t offset);
  void poke_word(uint16_t segment, uint16_t offset, uint16_t value);
  // Offsets wrap within their 64 KiB segment; copy_far copies as memmove.
  void copy_from_far(void* dest, uint16_t segment, uint16_t offset, uint16_t count);
  void copy_to_far(uint16_t segment, uint16_t offset, const void* src, uint16_t count);
  void copy_far(uint16_t dest_segment, uint16_t dest_offset, uint16_t src_segment,
                uint16_t src_offset, uint16_t count);
  [[noreturn]] void end_program(uint8_t status);

  // Input from the host.
  void push_key(uint16_t scan_and_char);  // scan code x 256 + character
  void press_ctrl_break();
  bool keyboard_buffer_empty() const;
  void set_pointer(uint16_t x, uint16_t y, uint16_t buttons);  // driver units

  // Time.
  uint64_t now_us() const;
  void advance_to(uint64_t us);
  uint64_t frames() const;  // vertical retraces that began

  // What the machine holds now.
  struct AdapterView {
    uint8_t palette[16];
    uint8_t border;
    bool blink;
    bool palette_loading;
    uint8_t mode;
    int rows;
    bool refresh;
    uint16_t start_address;  // CRTC, in cells
    uint8_t preset_row_scan;
    // What the monitor shows now: the frame whose display began last, with
    // the start address taken at the retrace before it and the preset row
    // scan taken when its display began.
    uint16_t shown_start_address;
    uint8_t shown_preset_row_scan;
    uint16_t cursor_shape;   // CH x 256 + CL
    int char_height;         // 16 or 8
    int columns;
    uint8_t cursor_start;    // CRTC 0Ah as the cell shows it (bit 5: no cursor)
    uint8_t cursor_end;      // CRTC 0Bh
    uint16_t cursor_location;  // CRTC 0Eh/0Fh, in cells
    bool palette_source;     // attribute index bit 5: the display shows the palette
  };
  AdapterView adapter() const;
  const uint8_t* dac() const;               // 256 x RGB, 6 bits each
  const uint8_t* palette_registers() const;  // the 16 palette registers, as they are now
  const uint8_t* text_memory() const;       // 32 KiB at B800h
  std::pair<int, int> cursor() const;       // BIOS cursor, 1-based column, row
  std::vector<Tone> tones() const;          // finished tones, plus a running one cut at now
  // The speaker followed as it goes (a host that plays it): the number of
  // tones finished, the i-th of them, and the one sounding now, if any
  // (its duration so far; a tone that ends with no time gone is never
  // among the finished).
  size_t tones_finished() const;
  Tone finished_tone(size_t i) const;
  std::optional<Tone> tone_sounding() const;
  const std::vector<uint8_t>& stdout_bytes() const;
  bool program_ended() const;
  int exit_status() const;                  // -1 while running
  bool mouse_installed() const;
  bool pointer_visible() const;
  struct Pointer {
    uint16_t x, y, buttons;  // driver units, as the driver would report them
  };
  Pointer pointer() const;
  uint8_t console_attribute() const;        // the ANSI driver's current attribute
  // The last DOS call that failed (function 0: none did), and the file name
  // of the program's last create or open, as it gave it.
  struct DosFailure {
    uint8_t function = 0;  // AH
    uint16_t error = 0;    // DOS error number
    std::string file_name;
  };
  DosFailure last_dos_failure() const;
  const uint8_t* memory() const;            // the whole 1 MiB address space

  // A machine file that starts a next run from the PC as it is now. A host
  // that gives the next run a screen of its own leaves the text out: the
  // attribute and cells then stay as this run started with them, and the
  // walk over every text cell is saved.
  enum class Text { Kept, LeftOut };
  MachineConfig snapshot(Text text = Text::Kept) const;

 private:
  struct Impl;
  Impl* impl_;
};

// The machine that the seam's calls go to; nullptr unbinds.
void bind_machine(Machine* machine);
Machine* bound_machine();

}  // namespace emu
