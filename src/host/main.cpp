// pigmento: the Linux command. `--headless` selects the scripted host; every
// other command line runs Pigmento in the terminal.
#include <cstdio>
#include <cstring>

#include "host/headless/headless.h"
#include "host/libraries/loaded_library.h"
#include "host/terminal/terminal.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return pigmento::headless::run_headless(argc, argv);
    if (std::strncmp(argv[i], "--", 2) != 0 || std::strcmp(argv[i], "--") == 0) break;
  }
  try {
    return pigmento::terminal::run_terminal(argc, argv);
  } catch (const pigmento::libraries::LibraryMissing& e) {  // the terminal is given back by now
    std::fprintf(stderr, "pigmento: %s\n", e.what());
    return 1;
  }
}
