// The mouse driver's functions 0 to 4 (interrupt 33h). The driver works in
// its own units, 8 to a text cell both ways on the 80 x 50 screen.
//
// Only the reset goes to the driver unconditionally: it is how the program
// learns whether one is there. Every other call is made only once the reset
// has been answered, so showing, hiding, placing and reading the pointer are
// harmless (and do nothing) on a PC without a mouse.
#include "app/mouse/mouse.h"

#include "app/startup/app_state.h"
#include "pc/pc.h"

namespace app {

namespace {

// Driver functions, in AX.
constexpr uint16_t FnReset = 0x0000;       // AX = FFFFh when installed, BX = buttons
constexpr uint16_t FnShowPointer = 0x0001;
constexpr uint16_t FnHidePointer = 0x0002;
constexpr uint16_t FnReadPointer = 0x0003;  // BX buttons, CX x, DX y
constexpr uint16_t FnPlacePointer = 0x0004; // CX x, DX y

void mouse_call(pc::Regs& r) { pc::interrupt(pc::Vector::Mouse, r); }

}  // namespace

MouseReset reset_mouse_driver() {
  pc::Regs r;
  r.ax = FnReset;
  mouse_call(r);
  MouseReset result;
  result.status = r.ax;
  result.buttons = r.bx;
  app_state.mouse_reset_status = result.status;
  app_state.mouse_button_count = result.buttons;
  return result;
}

void show_pointer() {
  if (!app_state.mouse_present) return;
  pc::Regs r;
  r.ax = FnShowPointer;
  mouse_call(r);
}

void hide_pointer() {
  if (!app_state.mouse_present) return;
  pc::Regs r;
  r.ax = FnHidePointer;
  mouse_call(r);
}

PointerState read_pointer() {
  PointerState p;
  if (!app_state.mouse_present) return p;
  pc::Regs r;
  r.ax = FnReadPointer;
  mouse_call(r);
  p.buttons = r.bx;
  p.x = r.cx;
  p.y = r.dx;
  return p;
}

void place_pointer(uint16_t x, uint16_t y) {
  if (!app_state.mouse_present) return;
  pc::Regs r;
  r.ax = FnPlacePointer;
  r.cx = x;
  r.dx = y;
  mouse_call(r);
}

}  // namespace app
