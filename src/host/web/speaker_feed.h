// The emulated speaker as the page plays it: each tone's start and end, on
// the program's clock, told to the page (sound.js) as the program makes
// them, so that the page can schedule them at the same distances apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/emu/machine.h"

namespace pigmento::web {

class SpeakerFeed {
 public:
  // Tells the page of what the speaker did since the last call.
  void update(const emu::Machine& machine);
  // The run is over: a tone still sounding ends now.
  void finish(const emu::Machine& machine);

 private:
  size_t finished_told_ = 0;  // finished tones the page knows of
  bool open_ = false;         // the page plays a tone whose end it does not know yet
  uint64_t open_start_us_ = 0;
};

}  // namespace pigmento::web
