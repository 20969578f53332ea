// The one record of program-wide state.
#include "app/startup/app_state.h"

namespace app {

AppState app_state;

}  // namespace app
