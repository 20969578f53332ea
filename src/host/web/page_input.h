// What the page hands the running program: keystrokes, mouse states, and a
// request to stop the run. Filled by the page's event handlers (main.cpp's
// exported functions) while the program sleeps; taken by the web host.
#pragma once

#include <cstdint>
#include <deque>

#include "front/keyboard.h"

namespace pigmento::web {

struct PageInput {
  struct Pointer {
    uint16_t x = 0, y = 0, buttons = 0;  // driver units: 8 to a cell
    uint64_t at_us = 0;                  // browser clock when it came
  };
  std::deque<front::PcKey> keys;
  std::deque<Pointer> pointer;
  bool stop = false;

  void clear() { *this = PageInput{}; }
};

}  // namespace pigmento::web
