// The two speaker cues: a click for an accepted key, a random warble for a
// key without meaning.
#include "app/display/sound.h"

#include "app/display/console.h"

namespace app {

namespace {

constexpr uint16_t ClickHz = 1133;
constexpr uint16_t ClickMs = 1;
constexpr uint16_t BuzzStepHz = 777;  // the k-th tone is k x 777 Hz, or a half or a third
constexpr uint16_t BuzzToneMs = 7;

}  // namespace

void key_click() {
  start_tone(ClickHz);
  wait_ms(ClickMs);
  stop_tone();
}

void error_buzz() {
  const uint16_t tones = uint16_t(random_below(7) + 1);
  for (uint16_t i = 1; i <= tones; ++i) {
    const uint16_t d = uint16_t(random_below(3) + 1);
    start_tone(uint16_t(uint16_t(i * BuzzStepHz) / d));
    wait_ms(BuzzToneMs);
  }
  stop_tone();
}

}  // namespace app
