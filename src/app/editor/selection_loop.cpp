// The selection loop: owns keyboard and mouse from the moment the main screen
// is up until the user accepts (Enter, Ctrl-Home) or cancels (Esc). While no
// input waits it keeps the side panel animated and polls the mouse.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/sound.h"
#include "app/editor/editor.h"
#include "app/effects/effects.h"
#include "app/mouse/mouse.h"
#include "app/startup/app_state.h"
#include "app/startup/program.h"

namespace app {

namespace {

constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEsc = 27;
// Ctrl-Home's scan code; a click zone also delivers it as a character.
constexpr uint8_t AcceptWithBlink = 119;

// Extended scan codes of the loop's commands.
enum Command : uint8_t {
  CmdAltT = 20,
  CmdAltR = 19,
  CmdAltP = 25,
  CmdAltS = 31,
  CmdAltB = 48,
  CmdHome = 71,
  CmdUp = 72,
  CmdPgUp = 73,
  CmdLeft = 75,
  CmdRight = 77,
  CmdEnd = 79,
  CmdDown = 80,
  CmdPgDn = 81,
};

void roll_bands() {
  roll_logo_band();
  roll_lower_band();
}

// One pass of the wait, a little over 66 ms.
void wait_pass(PanelAnimation& animation, uint16_t& pending_key) {
  ticker_step(animation, animation.ticker.at(animation.ticker_index));
  march_title_colours();
  wait_ms(33);
  roll_bands();
  wait_ms(33);
  show_clock(animation);
  roll_bands();
  if (app_state.mouse_present != 0) poll_mouse(pending_key);
}

bool from_mouse() { return app_state.mouse_buttons == 1 || app_state.mouse_buttons == 2; }

// The extended-key commands; false when the code has none.
bool run_command(uint8_t code) {
  AppState& s = app_state;
  switch (code) {
    case CmdUp:
      s.background = s.background == 0 ? 7 : uint8_t(s.background - 1);
      move_highlight();
      return true;
    case CmdDown:
      s.background = s.background >= 7 ? 0 : uint8_t(s.background + 1);
      move_highlight();
      return true;
    case CmdLeft:
      s.foreground = s.foreground == 0 ? 15 : uint8_t(s.foreground - 1);
      move_highlight();
      return true;
    case CmdRight:
      s.foreground = s.foreground >= 15 ? 0 : uint8_t(s.foreground + 1);
      move_highlight();
      return true;
    case CmdHome:
      s.foreground = 0;
      s.background = 0;
      move_highlight();
      return true;
    case CmdEnd:
      s.foreground = 15;
      s.background = 7;
      move_highlight();
      return true;
    case CmdPgUp:
      s.border = uint8_t(s.border + 1);
      if (s.border > 63) s.border = 0;
      apply_border(s.border);
      return true;
    case CmdPgDn:
      s.border = s.border == 0 ? 63 : uint8_t(s.border - 1);
      apply_border(s.border);
      return true;
    case CmdAltB:
      s.blink_on = s.blink_on == 0 ? 1 : 0;
      set_blink(s.blink_on);
      return true;
    case CmdAltS: save_settings(); return true;
    case CmdAltP: edit_palette(); return true;
    case CmdAltR: edit_border(); return true;
    case CmdAltT: reset_adapter(); return true;
    case AcceptWithBlink: return true;  // the loop ends; the result carries blink
    default: return false;
  }
}

}  // namespace

void move_highlight() {
  AppState& s = app_state;
  draw_cell(s.prev_foreground, s.prev_background, 0);
  draw_cell(s.foreground, s.background, 128);
  show_colour_name(s.foreground, s.background, s.background != s.prev_background ? 1 : 0);
  // Home, End and chart clicks can change both colours at once.
  if (s.last_key == CmdHome || s.last_key == CmdEnd || s.mouse_buttons != 0)
    show_colour_name(s.foreground, s.background, 0);
}

// Positions 1-16 of modify_keys step their register down, 17-32 up; a
// palette value is a byte and wraps.
void step_register(uint8_t position) {
  AppState& s = app_state;
  int8_t step = -1;
  uint8_t r = uint8_t(position - 1);
  if (position > 16) {
    step = 1;
    r = uint8_t(position - 17);
  }
  s.palette[r] = uint8_t(s.palette[r] + step);
  show_palette_value(r);
  write_palette_set(s.palette);
}

TextAttribute selection_loop() {
  AppState& s = app_state;
  s.prev_foreground = 0;
  s.prev_background = 0;
  draw_cell(s.foreground, s.background, 128);
  draw_status_line();
  draw_palette_table();
  write_palette_set(s.palette);
  set_blink(s.blink_on);
  intro_scroll();  // a key that ends the intro stays waiting: the first command

  PanelAnimation animation;
  start_panel_animation(animation);
  s.last_key = '7';
  uint16_t pending_key = 0;

  while (s.last_key != KeyEnter && s.last_key != AcceptWithBlink) {
    set_window(1, 1, 80, 50);  // the save dialogue leaves a smaller window
    show_pointer();
    s.mouse_buttons = 0;
    while (!key_pressed() && s.mouse_buttons == 0) wait_pass(animation, pending_key);
    hide_pointer();
    s.prev_foreground = s.foreground;
    s.prev_background = s.background;

    // A click on a zone stands for its key: not upper-cased, no sound.
    const bool mouse = from_mouse();
    s.last_key = mouse ? uint8_t(pending_key >> 8) : up_case(read_key());
    if (s.last_key != 0) {
      if (s.last_key == KeyEsc) finish_interactive();
      const uint8_t position = s.modify_keys.find(s.last_key);
      if (position != 0) {
        step_register(position);
      } else if (s.last_key != KeyEnter && !mouse) {
        error_buzz();
      }
    } else {
      s.last_key = mouse ? uint8_t(pending_key & 0xFF) : read_key();
      if (!run_command(s.last_key) && !mouse) error_buzz();
    }
    if (!mouse) key_click();
  }

  TextAttribute result = TextAttribute(s.foreground + 16 * s.background);
  if (s.last_key == AcceptWithBlink) result = TextAttribute(result + 128);
  return result;
}

}  // namespace app
