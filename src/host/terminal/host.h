// The terminal host's side of the emulated PC: the virtual clock follows the
// wall clock (the process sleeps while the PC waits), keys and clicks from
// the terminal go into the keyboard buffer and the mouse driver, the screen
// is drawn at each vertical retrace and whenever the program waits, and DOS
// standard output is collected or passed straight through.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/frame.h"
#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "host/terminal/tty.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

// Where DOS standard output goes while the program runs.
enum class StdoutSink {
  kCollect,      // kept for the end (the colour chart is on the screen)
  kPassThrough,  // written to fd 1 as it comes (command-line mode)
  kDiscard,      // no ANSI driver in the terminal: the emulated screen shows it
};

class TerminalHost : public emu::MachineHost {
 public:
  // Command-line mode: no screen, no input.
  explicit TerminalHost(StdoutSink sink);
  // Interactive mode: draws on `session`, reads keys through `decoder`.
  TerminalHost(TerminalSession& session, InputDecoder& decoder, ColourDepth depth);

  void keyboard_empty(emu::Machine& machine, bool repeated) override;
  void pointer_read(emu::Machine& machine) override;
  void time_advanced(emu::Machine& machine) override;
  void vertical_retrace(emu::Machine& machine) override;
  void stdout_written(emu::Machine& machine, const uint8_t* data, size_t count) override;
  void default_palette_loaded(emu::Machine& machine) override;

  const std::string& stdout_bytes() const { return stdout_; }
  // How much of the standard output had been written when a mode set last
  // loaded the default palette; none: no mode set did.
  std::optional<size_t> default_palette_loaded_at() const { return default_palette_loaded_at_; }
  // Bytes sent to the terminal for the screen, and frames sent.
  uint64_t screen_bytes() const { return screen_bytes_; }
  uint64_t frames_sent() const { return frames_sent_; }

 private:
  struct PointerState {
    uint16_t x, y, buttons;
    uint64_t at_us;  // wall clock when it came
  };

  void start_clock(const emu::Machine& machine);
  uint64_t wall_us() const;
  uint64_t due_wall_us(const emu::Machine& machine) const;
  void check_signals(emu::Machine& machine);
  // Waits up to timeout_ms for terminal input and decodes what comes.
  void take_input(emu::Machine& machine, int timeout_ms);
  void queue(emu::Machine& machine, const InputEvent& event);
  bool offer_key(emu::Machine& machine);
  void render(emu::Machine& machine);
  void catch_up(emu::Machine& machine);

  StdoutSink sink_;
  TerminalSession* session_ = nullptr;
  InputDecoder* decoder_ = nullptr;
  ColourDepth depth_ = ColourDepth::kTrueColour;

  bool clock_started_ = false;
  uint64_t wall_origin_us_ = 0, virtual_origin_us_ = 0;
  uint64_t last_empty_us_ = UINT64_MAX;
  bool in_hook_ = false;

  std::deque<PcKey> keys_;
  std::deque<PointerState> pointer_;
  Frame shown_, next_frame_;
  bool have_shown_ = false;
  // What the shown frame was built from: when nothing of it changed, no
  // frame is built at all, and otherwise only what changed.
  ScreenInputs shown_from_, next_from_;
  std::vector<int> changed_;
  std::vector<bool> changed_rows_;
  // The terminal cells (row x width + column) by which the spare frame
  // buffer differs from the shown one, when it is in step otherwise.
  std::vector<int> last_changed_;
  bool spare_in_step_ = false;
  int columns_ = 80, rows_ = 50;

  std::string stdout_;
  std::optional<size_t> default_palette_loaded_at_;
  uint64_t screen_bytes_ = 0, frames_sent_ = 0;
};

// The frame of what the monitor shows now.
Frame frame_of_machine(const emu::Machine& machine, int columns, int rows);

}  // namespace pigmento::terminal
