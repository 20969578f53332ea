// The web page's side of the emulated PC: the virtual clock follows the
// browser's (the front end's pacer, whose waits give the page back to the
// browser through page_sleep), keys and mouse states from the page go into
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

#include "front/services/pacer.h"
#include "front/services/polling.h"
#include "host/web/monitor_raster.h"
#include "host/web/page_input.h"
#include "host/web/speaker_feed.h"
#include "pc/emu/machine.h"

namespace pigmento::web {

// The browser's clock for the pacer: page_sleep, cut short by the page's
// input and by a request to stop (which ends the run at once).
class BrowserClock : public front::WallClock {
 public:
  explicit BrowserClock(PageInput& input) : input_(input) {}
  uint64_t now_us() override;
  void wait_us(uint64_t us) override;

 private:
  PageInput& input_;
};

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

  // Draws what the monitor shows now, if it changed, and tells the page
  // of the speaker's tones.
  void present(const emu::Machine& machine);
  // The run ended: the speaker's last tone ends with it.
  void finish(const emu::Machine& machine);

  // Stepped clock: keys are taken at keyboard checks at or after `us`.
  void open_gate(uint64_t us) { gate_us_ = us; }
  // Stepped clock: asleep at a keyboard check past the gate.
  bool blocked() const { return blocked_; }
  uint64_t keys_taken() const { return keys_taken_; }
  uint64_t last_key_us() const { return last_key_us_; }
  // Browser clock: time given up because the page could not keep up (a
  // hidden tab, a loaded machine), in microseconds.
  uint64_t given_up_us() const { return pacer_.given_up_us(); }
  const std::string& stdout_bytes() const { return stdout_; }

 private:
  void check_stop() const;
  bool offer_key(emu::Machine& machine);
  void stepped_keyboard(emu::Machine& machine, bool repeated);

  Mode mode_;
  Clock clock_;
  PageInput& input_;
  MonitorRaster& raster_;
  BrowserClock browser_clock_;
  front::Pacer pacer_;
  front::PollingRule polling_;
  SpeakerFeed speaker_;

  uint64_t gate_us_ = 0;
  bool blocked_ = false;
  uint64_t keys_taken_ = 0, last_key_us_ = 0;
  std::string stdout_;
};

}  // namespace pigmento::web
