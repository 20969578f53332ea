// Command-line mode: each parameter of the command tail applied at once,
// left to right: colours, blink, border, palette, mode reset and save.
#include "app/display/adapter.h"
#include "app/display/ansi.h"
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/startup/app_state.h"
#include "app/startup/program.h"
#include "app/startup/settings_line.h"
#include "pc/pc.h"

namespace app {

namespace {

constexpr uint8_t ParameterLimit = 237;

// Everything after the first character.
Text rest_of(const Text& p) { return p.slice(2, p.length); }

[[noreturn]] void invalid_parameter() {
  write_line();
  write_text(Text("Ooops... Invalid Parameter! But don't worry..."));
  write_line();
  // " Type `Pigmento`, and press Enter" and the Enter-key arrow (11h D9h).
  write_text(Text(" Type `Pigmento`, and press Enter\x11\xD9."));
  write_line();
  end_program(ExitRefused);
}

void apply_blink_parameter(const Text& p) {
  switch (p.at(2)) {
    case '0':
      set_blink(0);
      break;
    case '1':
      set_blink(1);
      break;
    default:
      invalid_parameter();
  }
}

void apply_colour_parameter(const Text& p) {
  const uint8_t b = p.at(1);
  if (b < 'A' || b > 'H') invalid_parameter();
  const uint8_t f = up_case(p.at(2));
  if (f < 'A' || f > 'P') invalid_parameter();
  TextAttribute a = TextAttribute((f - 'A') + 16 * (b - 'A'));
  if (p.length == 3) {
    if (up_case(p.at(3)) != 'B') invalid_parameter();
    a = TextAttribute(a + 128);
  }
  dos_write(build_sgr(a));
}

void apply_palette_parameter(const Text& p) {
  Text t = rest_of(p);
  for (int r = 0; r < 16; ++r) {
    const uint8_t comma = t.find(',');
    if (comma != 0) {
      app_state.palette[r] = uint8_t(read_number(t.slice(1, comma - 1)));
      t = t.slice(comma + 1, t.length);
    } else {
      app_state.palette[r] = uint8_t(read_number(t));
      t.clear();
    }
  }
  app_state.palette[16] = read_border();
  write_palette_set(app_state.palette);
}

void save_parameter(const Text& p) {
  create_text_file(rest_of(p), OnError::Fatal);
  Text line("Pigmento R");
  line.append(zero_pad(app_state.border, 2));
  line.append(" P");
  line.append(palette_list());
  file_write_text(line, OnError::Fatal);
  file_write_line(OnError::Fatal);
  close_file(OnError::Fatal);
}

void reset_mode_parameter() {
  set_palette_loading(0);
  const uint8_t y = cursor_row();
  pc::Regs r;
  r.ax = uint8_t(app_state.startup_mode | 0x80);  // AH=00h; bit 7: keep video memory
  pc::interrupt(pc::Vector::Video, r);
  resync_screen();
  move_cursor(1, y);
  // The mode set put the BIOS's palette and border into the adapter; the
  // working values follow, so that a later '$' saves what is in force.
  read_palette_set(app_state.palette);
  app_state.border = read_border();
}

}  // namespace

void run_command_line() {
  const uint8_t count = parameter_count();
  for (uint8_t i = 1; i <= count; ++i) {
    Text p = parameter(i);
    p.truncate(ParameterLimit);
    if (p.length < 2) invalid_parameter();
    p.at(1) = up_case(p.at(1));
    const uint8_t c = p.at(1);
    if (c == '!')
      apply_blink_parameter(p);
    else if (c == '$')
      save_parameter(p);
    else if (c <= 'H')
      apply_colour_parameter(p);
    else if (c == 'R') {
      const uint8_t n = uint8_t(read_number(rest_of(p)));
      write_border(n);
      app_state.border = n;
    } else if (c == 'T')
      reset_mode_parameter();
    else if (c == 'P')
      apply_palette_parameter(p);
    else
      invalid_parameter();
  }
}

}  // namespace app
