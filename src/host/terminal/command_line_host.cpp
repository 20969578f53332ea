#include "host/terminal/command_line_host.h"

#include <unistd.h>

#include <string_view>

#include "host/terminal/stop_signal.h"
#include "pc/emu/write_all.h"

namespace pigmento::terminal {

// Every hook ties the clocks at the first, as the program's time starts.
void CommandLineHost::keyboard_empty(emu::Machine& machine, bool repeated) {
  pacer_.start(machine);
  take_signals_or_stop();
  // A program that waits for a key would wait for ever.
  if (repeated) throw emu::RunStopped{emu::RunStopped::Reason::Waiting};
}

void CommandLineHost::pointer_read(emu::Machine& machine) {
  pacer_.start(machine);
  take_signals_or_stop();
}

void CommandLineHost::time_advanced(emu::Machine& machine) {
  pacer_.start(machine);
  take_signals_or_stop();
  pacer_.time_advanced(machine, [] {});
}

void CommandLineHost::vertical_retrace(emu::Machine& machine) {
  pacer_.start(machine);
  take_signals_or_stop();
}

void CommandLineHost::stdout_written(emu::Machine&, const uint8_t* data, size_t count) {
  output_.written(data, count);
  if (pass_through_) emu::write_all(STDOUT_FILENO, std::string_view(reinterpret_cast<const char*>(data), count));
}

void CommandLineHost::default_palette_loaded(emu::Machine&) { output_.default_palette_loaded(); }

}  // namespace pigmento::terminal
