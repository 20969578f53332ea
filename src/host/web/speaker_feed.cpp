#include "host/web/speaker_feed.h"

#include "host/web/page.h"

namespace pigmento::web {

void SpeakerFeed::update(const emu::Machine& machine) {
  for (const size_t n = machine.tones_finished(); finished_told_ < n; ++finished_told_) {
    const emu::Tone t = machine.finished_tone(finished_told_);
    if (!open_ || t.start_us != open_start_us_) page_tone_start(t.hz, t.start_us);
    page_tone_end(t.start_us + t.duration_us);
    open_ = false;
  }
  const std::optional<emu::Tone> now = machine.tone_sounding();
  if (open_ && (!now || now->start_us != open_start_us_)) {
    // The tone the page plays ended with no time gone (so it is not among
    // the finished ones).
    page_tone_end(machine.now_us());
    open_ = false;
  }
  if (now && !open_) {
    page_tone_start(now->hz, now->start_us);
    open_ = true;
    open_start_us_ = now->start_us;
  }
}

void SpeakerFeed::finish(const emu::Machine& machine) {
  update(machine);
  if (open_) page_tone_end(machine.now_us());
  open_ = false;
}

}  // namespace pigmento::web
