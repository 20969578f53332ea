// The interactive host (the colour chart): the emulated PC in the user's
// terminal. The virtual clock follows the wall clock, and while the program
// waits the process waits for the terminal's input (front::Pacer); keys and
// clicks go into an input queue that the program's asks take from; the
// screen is drawn at each vertical retrace and whenever the program waits
// (Presenter); DOS standard output is kept for the end. Suspension and
// resizing are dealt with here, between the program's calls.
#pragma once

#include <cstdint>

#include "front/services/pacer.h"
#include "host/terminal/input.h"
#include "front/services/input_queue.h"
#include "host/terminal/presenter.h"
#include "host/terminal/program_output.h"
#include "host/terminal/tty.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

class TerminalHost : public emu::MachineHost {
 public:
  // Runs `machine`, draws on `session`, reads keys through `decoder`; all
  // three must outlive the host. has_title, look: as for the Presenter.
  TerminalHost(emu::Machine& machine, TerminalSession& session, InputDecoder& decoder, ColourDepth depth,
               bool has_title, const ChartLook& look = {});

  void keyboard_empty(emu::Machine& machine, bool repeated) override;
  void pointer_read(emu::Machine& machine) override;
  void time_advanced(emu::Machine& machine) override;
  void vertical_retrace(emu::Machine& machine) override;
  void stdout_written(emu::Machine& machine, const uint8_t* data, size_t count) override;
  void default_palette_loaded(emu::Machine& machine) override;

  const ProgramOutput& output() const { return output_; }
  const Presenter& presenter() const { return presenter_; }

 private:
  // The wall clock, waiting by reading the terminal's input meanwhile.
  class InputWait : public front::SteadyClock {
   public:
    explicit InputWait(TerminalHost& host) : host_(host) {}
    void wait_us(uint64_t us) override;

   private:
    TerminalHost& host_;
  };

  // Whether a hook has nothing to do: the pacer is catching the machine's
  // clock up itself. Otherwise the clocks are tied and signals dealt with.
  bool hook_passed_over(emu::Machine& machine);
  void check_signals();
  // Waits up to timeout_ms for terminal input and decodes what comes.
  void take_input(int timeout_ms);
  void queue(const InputEvent& event);
  // The program took a key or a click.
  void input_taken();
  void show();

  emu::Machine& machine_;
  TerminalSession& session_;
  InputDecoder& decoder_;
  Presenter presenter_;
  front::InputQueue input_;
  InputWait clock_{*this};
  front::Pacer pacer_{clock_};
  ProgramOutput output_;
  // A retrace passed over while the machine was ahead of the wall clock,
  // not shown since.
  bool retrace_unshown_ = false;
};

}  // namespace pigmento::terminal
