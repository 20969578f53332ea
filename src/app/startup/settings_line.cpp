// The parts of the settings line that saves write: the parameter part of the
// interactive form, the palette list and the blink digit.
#include "app/startup/settings_line.h"

#include "app/display/text_output.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

constexpr uint8_t ParamsLimit = 80;

}  // namespace

uint8_t blink_digit() { return app_state.blink_on != 0 ? '1' : '0'; }

Text palette_list() {
  Text list;
  for (int r = 0; r < 16; ++r) {
    list.append(zero_pad(app_state.palette[r], 3));
    if (r < 15) list.append(uint8_t(','));
  }
  return list;
}

Text settings_params() {
  const AppState& s = app_state;
  Text params;
  params.append(uint8_t('A' + s.background));
  params.append(uint8_t('A' + s.foreground));
  params.append(" !");
  params.append(blink_digit());
  params.append(" R");
  params.append(zero_pad(s.border, 2));
  params.append(" P");
  params.append(palette_list());
  params.truncate(ParamsLimit);
  return params;
}

}  // namespace app
