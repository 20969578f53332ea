#include "host/terminal/theme_export.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "front/pc/theme.h"
#include "host/terminal/machine_store.h"
#include "pc/emu/machine.h"
#include "pc/emu/write_all.h"

namespace pigmento::terminal {

namespace {

constexpr int kStatusNotWritten = 1;
constexpr int kStatusNoMachine = 2;

void say(const std::string& line) { emu::write_all(STDERR_FILENO, line + "\n"); }

std::string help() {
  return "pigmento --export FORMAT writes one of these to standard output; where the file goes:\n" +
         front::theme_formats_text();
}

// The whole text to standard output and closed there, so that a file
// system that says no only at the close is heard too; a file cut short is
// never a success.
int write_out(const std::string& text) {
  if (emu::write_all(STDOUT_FILENO, text) && close(STDOUT_FILENO) == 0) return 0;
  say(std::string("pigmento: the theme was not written (standard output: ") + std::strerror(errno) +
      "); what went out of it is not a whole file");
  return kStatusNotWritten;
}

}  // namespace

int export_theme(const Options& options) {
  if (*options.export_format == "help") return write_out(help());
  const front::ThemeFormat& format = *front::find_theme_format(*options.export_format);
  const std::string path = options.machine_file ? *options.machine_file : default_machine_path();
  emu::MachineConfig config;  // no home folder: a freshly booted PC
  if (!path.empty()) {
    LoadedMachine loaded = load_machine(path, {}, LoadFor::Export);
    if (!loaded.refusal.empty()) {
      say(loaded.refusal);
      return kStatusNoMachine;
    }
    config = loaded.config;
  }
  const emu::Machine machine(config);
  const auto a = machine.adapter();
  const front::Theme theme = front::vga_theme(a.palette, machine.dac(), a.border, config.attribute, a.blink);
  return write_out(format.write(theme));
}

}  // namespace pigmento::terminal
