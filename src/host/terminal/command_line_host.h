// The host of a command-line run (`pigmento PARAMETERS`): no screen and no
// input. The program's waits last as long as they say, its DOS standard
// output goes to standard output as it comes (or nowhere, when the terminal
// has no ANSI driver and the emulated screen shows it), and a program that
// waits for a key is stopped: none will come.
#pragma once

#include "front/services/pacer.h"
#include "host/terminal/program_output.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

class CommandLineHost : public emu::MachineHost {
 public:
  // pass_through: DOS standard output is written to fd 1 as it comes.
  explicit CommandLineHost(bool pass_through) : pass_through_(pass_through) {}

  void keyboard_empty(emu::Machine& machine, bool repeated) override;
  void pointer_read(emu::Machine& machine) override;
  void time_advanced(emu::Machine& machine) override;
  void vertical_retrace(emu::Machine& machine) override;
  void stdout_written(emu::Machine& machine, const uint8_t* data, size_t count) override;
  void default_palette_loaded(emu::Machine& machine) override;

  const ProgramOutput& output() const { return output_; }

 private:
  bool pass_through_;
  front::SteadyClock clock_;
  front::Pacer pacer_{clock_};
  ProgramOutput output_;
};

}  // namespace pigmento::terminal
