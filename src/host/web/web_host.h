// The web page's side of the emulated PC: the virtual clock follows the
// browser's (the program's waits sleep through page_sleep, which gives the
// page back to the browser), keys and mouse states from the page go into
// the keyboard buffer and the mouse driver, and the picture is brought up
// to date at each vertical retrace and whenever the program waits.
//
// Two clocks:
// - Browser: the program's time is the browser's; while the chart idles the
//   page sleeps until a key comes or the blink phase turns.
// - Stepped: for tests. Time is virtual and moves as in the headless host,
//   up to a gate the page opens: at a keyboard check at or past the gate
//   the next queued key is taken (the gate closes behind it), or, with none
//   queued, the program sleeps there until a key comes or the gate moves.
//   With the gate opened at the headless script's due times, the program
//   sees its keys at the same virtual instants as under the script.
#pragma once

#include <cstdint>
#include <string>

#include "host/web/monitor_raster.h"
#include "host/web/page_input.h"
#include "pc/emu/machine.h"

namespace pigmento::web {

class WebHost : public emu::MachineHost {
 public:
  enum class Mode { Chart, CommandLine };
  enum class Clock { Browser, Stepped };
  // `raster` holds the picture the page copies from; it outlives the run
  // (the page draws it at its next animation frame).
  WebHost(Mode mode, Clock clock, PageInput& input, MonitorRaster& raster);

  void keyboard_empty(emu::Machine& machine, bool repeated) override;
  void pointer_read(emu::Machine& machine) override;
  void time_advanced(emu::Machine& machine) override;
  void vertical_retrace(emu::Machine& machine) override;
  void stdout_written(emu::Machine& machine, const uint8_t* data, size_t count) override;

  // Draws what the monitor shows now, if it changed.
  void present(const emu::Machine& machine);

  // Stepped clock: keys are taken at keyboard checks at or after `us`.
  void open_gate(uint64_t us) { gate_us_ = us; }
  uint64_t gate_us() const { return gate_us_; }
  // Stepped clock: asleep at a keyboard check past the gate.
  bool blocked() const { return blocked_; }
  uint64_t keys_taken() const { return keys_taken_; }
  uint64_t last_key_us() const { return last_key_us_; }
  // Browser clock: virtual time given up because the page could not keep
  // up (the tab was hidden, the machine loaded), in microseconds.
  uint64_t rebased_us() const { return rebased_us_; }
  bool waited_for_input() const { return waited_for_input_; }
  const std::string& stdout_bytes() const { return stdout_; }

 private:
  void check_stop() const;
  void start_clock(const emu::Machine& machine);
  bool is_polling(const emu::Machine& machine, bool repeated);
  bool offer_key(emu::Machine& machine);
  void catch_up(emu::Machine& machine);
  void stepped_keyboard(emu::Machine& machine, bool idle);
  void sleep_until_due(emu::Machine& machine);

  Mode mode_;
  Clock clock_;
  PageInput& input_;
  MonitorRaster& raster_;

  bool clock_started_ = false;
  uint64_t wall_origin_us_ = 0, virtual_origin_us_ = 0, rebased_us_ = 0;
  bool in_hook_ = false;
  bool asked_before_ = false;
  uint64_t last_ask_us_ = 0;
  uint32_t same_instant_asks_ = 0;

  uint64_t gate_us_ = 0;
  bool blocked_ = false;
  uint64_t keys_taken_ = 0, last_key_us_ = 0;
  bool waited_for_input_ = false;
  std::string stdout_;
};

}  // namespace pigmento::web
