// The emulated PC's insides, shared by its parts: memory, adapter, timer,
// keyboard, mouse and DOS state, the clock, and the host it reports to.
// Private to src/pc/emu; the public face is machine.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/emu/address_space.h"
#include "pc/emu/dos_console.h"
#include "pc/emu/drive_store.h"
#include "pc/emu/machine.h"
#include "pc/emu/speaker.h"
#include "pc/emu/vga.h"

namespace emu {

// A buffer that a service reads or writes: the program's own memory, never
// beyond its size, or far memory at segment:offset up to the segment's end.
class GuestBuffer {
 public:
  GuestBuffer() = default;
  static GuestBuffer program(const pc::Buffer& buffer);
  static GuestBuffer far(AddressSpace& memory, uint16_t segment, uint16_t offset);

  size_t size() const { return size_; }
  uint8_t get(size_t i) const;
  void put(size_t i, uint8_t value);

 private:
  uint8_t* data_ = nullptr;
  AddressSpace* memory_ = nullptr;
  uint16_t segment_ = 0, offset_ = 0;
  size_t size_ = 0;
};

class Board;

// One software interrupt as a service sees it.
struct Call {
  Board& board;
  pc::Regs& r;
  pc::Buffer buffer;

  // The buffer at ES:offset: the program's buffer when it handed one,
  // otherwise far memory when ES was given.
  GuestBuffer es_buffer(uint16_t offset) const;
  // The buffer at DS:offset: DS is the program's own segment, so only the
  // buffer it handed over.
  GuestBuffer ds_buffer() const { return GuestBuffer::program(buffer); }
  void set_carry(bool on) { r.flags = uint16_t(on ? r.flags | pc::CarryFlag : r.flags & ~pc::CarryFlag); }
  void set_zero(bool on) { r.flags = uint16_t(on ? r.flags | pc::ZeroFlag : r.flags & ~pc::ZeroFlag); }
  // DOS's error return: carry set, error number in AX.
  void fail(uint16_t error) {
    set_carry(true);
    r.ax = error;
    failed_with = error;
  }
  uint16_t failed_with = 0;  // the error this call failed with; 0: none
  uint16_t extended = 0;     // the extended error when it says more than that, as after a critical error
};

struct KeyboardState {
  std::deque<uint16_t> keys;  // scan code x 256 + character
  uint64_t last_empty_check = ~uint64_t(0);  // seam call number of the last empty check
};

struct MouseState {
  bool installed = true;
  int visibility = -1;  // shown when 0; show adds one (up to 0), hide takes one
  uint16_t x = 0, y = 0, buttons = 0;
};

struct DosState {
  uint16_t psp = 0;
  uint16_t arena = 0;         // segment of the first memory control block
  uint8_t drive = 2;          // 0 = A
  std::array<std::string, 26> directories;  // per drive: DOS form, upper case, no leading '\'
  std::vector<int> handles;   // what each handle is: -1 closed, -2/-3 a device, 0 a file in `files`
  std::vector<std::unique_ptr<dos::DriveFile>> files;  // per handle: its file on the drive
  bool break_check = true;
  bool break_pending = false; // DOS's own Ctrl-Break flag, set through INT 1Bh
  // The program's Ctrl-C (INT 23h) and critical-error (INT 24h) handlers:
  // the bytes of their code, empty while DOS's (the shell's) are in force.
  std::vector<uint8_t> break_handler, critical_handler;
  std::string disk;           // host directory that is every drive's root, absolute
  bool read_only = false;
  // What DOS keeps for its extended error: the last call that failed and
  // its error number; and, for hosts that explain a failed file operation,
  // the name the program gave to its last create or open.
  uint8_t failed_function = 0;  // AH; 0: none failed
  uint16_t failed_error = 0;
  std::string last_file_name;
};

class Board {
 public:
  Board(Machine& machine, const MachineConfig& config);

  Machine& machine;
  MachineHost* host = nullptr;
  MachineConfig config;  // as the machine was started
  AddressSpace memory;
  Vga vga;
  Speaker speaker;
  KeyboardState keyboard;
  MouseState mouse;
  DosState dos;
  DosConsole console;         // standard output's device
  DosConsole screen_console;  // the screen, for standard error and CON when output is redirected
  std::vector<uint8_t> stdout_bytes;
  int exit_status = -1;

  uint64_t now = 0;      // virtual microseconds since start
  uint64_t frames = 0;   // vertical retraces that began
  // What the CRT controller displays: it takes the start address when a
  // vertical retrace begins and the preset row scan when the display
  // begins after it, so a program writes the first during the display and
  // the second in the retrace, and a frame never shows half of a change.
  // During the retrace the monitor still shows the frame before.
  uint16_t taken_start_address = 0;
  uint16_t shown_start_address = 0;
  uint8_t shown_preset_row_scan = 0;
  void take_start_address();
  void begin_display();
  uint64_t calls = 0;    // seam calls so far
  uint64_t last_status_read = ~uint64_t(0);  // seam call number of the last 3DAh read

  BiosDataArea& bda() { return memory.bda(); }
  const BiosDataArea& bda() const { return memory.bda(); }

  void advance_to(uint64_t us);
  void advance_by(uint64_t us) { advance_to(now + us); }

  // The video BIOS as DOS and its console driver call it.
  void video(pc::Regs& r);
  // Bytes to DOS standard output: the console device, then the record.
  void dos_output(const uint8_t* bytes, size_t count);
  [[noreturn]] void end_program(uint8_t status);

  // The text memory the adapter shows in the current mode.
  uint32_t text_base() const;
  int rows() const { return bda().rows_minus_one + 1; }
  int columns() const { return bda().columns; }

  uint8_t status_register();
};

// The services, one entry per interrupt vector.
void video_interrupt(Call& call);
void system_interrupt(Call& call);
void keyboard_interrupt(Call& call);
void dos_interrupt(Call& call);
void mouse_interrupt(Call& call);

// Start-up from a machine file, and the way back.
void boot(Board& board, const MachineConfig& config);
MachineConfig take_snapshot(const Board& board, bool with_text);

// The BIOS's keystroke store (INT 16h and the host's keys alike).
void store_key(Board& board, uint16_t key);
// INT 16h AH=00h as DOS and its handlers call it: waits for a key and takes it.
uint16_t wait_for_key(Board& board);

}  // namespace emu
