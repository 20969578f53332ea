// The DOS program's entry, called by the start-up code (start.S).
#include "app/startup/program.h"
#include "pc/pc.h"

extern "C" uint8_t dos_main() {
  app::program_main();
  pc::end_program(0);
}
