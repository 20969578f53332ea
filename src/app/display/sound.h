// Speaker cues.
#pragma once

namespace app {

void key_click();
void error_buzz();

}  // namespace app
