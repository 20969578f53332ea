// Keys and mouse changes from a host's user, waiting for the program to ask:
// a key goes into the keyboard buffer when the program finds it empty, a
// mouse change to the driver when the program reads the pointer. Every
// host in real time (the terminal, the web page) queues its input here.
#pragma once

#include <cstdint>
#include <deque>

#include "front/pc/keyboard.h"
#include "pc/emu/machine.h"

namespace pigmento::front {

class InputQueue {
 public:
  void add_key(const PcKey& key) { keys_.push_back(key); }
  // The pointer over the emulated text cell (column, row), 0-based, with
  // the mouse driver's buttons, when the machine's clock says `machine_us`.
  // A move with the buttons
  // as the last queued change has them moves that change (a host may report
  // motion at every frame; the driver tells the program where the pointer
  // is when it asks); every change of the buttons is queued. True when a
  // change was queued.
  bool add_pointer(int column, int row, uint16_t buttons, uint64_t machine_us);

  bool key_waiting() const { return !keys_.empty(); }
  // The next key into the machine's keyboard buffer; false: none waits.
  bool offer_key(emu::Machine& machine);
  // The next mouse change to the driver, as the program reads the pointer.
  // Each read sees the next change, so that a click that came and went
  // between two reads is still seen pressed once; changes the program did
  // not read for long (it was not looking at the mouse) are passed over,
  // only the latest of them counts. "Long" is the program's time: a host
  // that fell behind the wall clock (a loaded machine) loses no click.
  // Whether the change given holds a button: a click reached the program.
  bool offer_pointer(emu::Machine& machine);

 private:
  struct PointerState {
    uint16_t x, y, buttons;  // driver units
    uint64_t at_us;          // the machine's clock
  };
  std::deque<PcKey> keys_;
  std::deque<PointerState> pointer_;
};

}  // namespace pigmento::front
