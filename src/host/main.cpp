// pigmento: the Linux command. `--headless` selects the scripted host; every
// other command line runs Pigmento in the terminal. A build may leave either
// host out (PIGMENTO_HEADLESS, PIGMENTO_TERMINAL): asked for, it says so.
#include <cstring>
#include <string>

#include "front/services/say.h"

#if PIGMENTO_WITH_HEADLESS
#include "host/headless/headless.h"
#endif
#if PIGMENTO_WITH_TERMINAL
#include "host/libraries/loaded_library.h"
#include "host/terminal/terminal.h"
#endif

namespace {

// As for a bad host option: nothing was run.
constexpr int kStatusHostLeftOut = 2;

[[maybe_unused]] int host_left_out(const char* what) {
  pigmento::front::say(STDERR_FILENO, std::string("pigmento: this pigmento was built without ") + what);
  return kStatusHostLeftOut;
}

bool headless_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return true;
    if (std::strncmp(argv[i], "--", 2) != 0 || std::strcmp(argv[i], "--") == 0) break;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (headless_asked(argc, argv)) {
#if PIGMENTO_WITH_HEADLESS
    return pigmento::headless::run_headless(argc, argv);
#else
    return host_left_out("the headless host (--headless)");
#endif
  }
#if PIGMENTO_WITH_TERMINAL
  try {
    return pigmento::terminal::run_terminal(argc, argv);
  } catch (const pigmento::libraries::LibraryMissing& e) {  // the terminal is given back by now
    pigmento::front::say(STDERR_FILENO, std::string("pigmento: ") + e.what());
    return 1;
  }
#else
  return host_left_out("the terminal host; use --headless");
#endif
}
