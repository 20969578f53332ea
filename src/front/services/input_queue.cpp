#include "front/services/input_queue.h"

namespace pigmento::front {

namespace {

// Mouse changes older than this when the program reads the pointer again
// are passed over.
constexpr uint64_t kStalePointerUs = 300000;

}  // namespace

bool InputQueue::add_pointer(int column, int row, uint16_t buttons, uint64_t machine_us) {
  // The mouse driver's units: 8 to a text cell.
  const uint16_t x = uint16_t(column * 8), y = uint16_t(row * 8);
  if (!pointer_.empty() && pointer_.back().buttons == buttons) {
    pointer_.back().x = x;
    pointer_.back().y = y;
    return false;
  }
  pointer_.push_back({x, y, buttons, machine_us});
  return true;
}

bool InputQueue::offer_key(emu::Machine& machine) {
  if (keys_.empty()) return false;
  const PcKey key = keys_.front();
  keys_.pop_front();
  if (key.ctrl_break)
    machine.press_ctrl_break();
  else
    machine.push_key(key.code);
  return true;
}

bool InputQueue::offer_pointer(emu::Machine& machine) {
  const uint64_t now_us = machine.now_us();
  while (pointer_.size() > 1 && now_us > pointer_.front().at_us + kStalePointerUs) pointer_.pop_front();
  if (pointer_.empty()) return false;
  const PointerState p = pointer_.front();
  pointer_.pop_front();
  machine.set_pointer(p.x, p.y, p.buttons);
  return p.buttons != 0;
}

}  // namespace pigmento::front
