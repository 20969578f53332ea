// What the page hands the running program: keystrokes, mouse states, and a
// request to stop the run. Filled by the page's event handlers (main.cpp's
// exported functions) while the program sleeps; taken by the web host.
#pragma once

#include "front/services/input_queue.h"

namespace pigmento::web {

struct PageInput {
  front::InputQueue queue;  // keys and mouse changes, on the browser's clock
  bool stop = false;

  void clear() { *this = PageInput{}; }
};

}  // namespace pigmento::web
