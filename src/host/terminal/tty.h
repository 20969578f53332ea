// The user's terminal, taken for the colour chart and always given back as
// found: main screen, cooked mode, cursor shown in its default shape, mouse
// reporting off, Alt as it sent it. Signal handlers only set flags; the loop
// acts on them. A crash of the host, or a sanitizer's end of the process in
// a sanitizer build, gives the terminal back from the handler itself.
//
// Job control: the terminal is taken only from the foreground. A run started
// in the background stops (SIGTTOU, as any background job that sets a
// terminal's modes) until the shell brings it to the foreground, and a run
// that is continued takes the terminal again, since the shell may have set
// its own modes while it was stopped.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

// What the signal handlers have seen since the flags were last taken.
struct SignalFlags {
  int stop_signal = 0;  // one whose default action ends the process (SIGINT, SIGTERM, ...): end the run
  bool suspend = false;  // SIGTSTP, SIGTTIN, SIGTTOU: stop, the terminal given back meanwhile
  bool continued = false;  // SIGCONT: take the terminal again, redraw
  bool resized = false;  // SIGWINCH: redraw
};

class TerminalSession {
 public:
  // in_fd and out_fd must be terminals. Saves their modes.
  TerminalSession(int in_fd, int out_fd);
  ~TerminalSession();  // gives the terminal back if still taken
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Raw input, alternate screen, cursor hidden, mouse reporting on, Alt
  // sent as an Esc prefix (the terminal asked first how it sends it);
  // signal handlers installed. Waits (stopped) until the process is in the
  // terminal's foreground; not taken when a signal to end the run comes
  // meanwhile.
  void take();
  // Everything back as found. Safe to call twice.
  void give_back();
  bool taken() const { return taken_; }
  // Bytes that every give-back from now on writes first, the crash
  // handler's too (at most a few hundred): what the run set in the
  // terminal beside its modes, put back.
  void give_back_also(std::string bytes);

  // Stops the process as asked (SIGTSTP, SIGTTIN, SIGTTOU), the terminal
  // given back meanwhile; taken again once the shell continues it in the
  // foreground.
  void suspend_process();
  // After a SIGCONT: raw mode and the screen's modes set again (a stop the
  // process could not see coming, SIGSTOP, left them to the shell). In the
  // background (`bg`) the screen is given back first and taken again once
  // in the foreground.
  void take_again();

  // The terminal's answer to a mode request (DECRPM), as the input brought it.
  void mode_reported(int mode, ModeState state);
  // Whether Alt is known to come as an Esc prefix: the terminal has said
  // it has the mode, which take() sets.
  bool alt_sends_escape() const;

  // The window title, while the terminal is taken. The terminal's own goes
  // on its title stack first (once a take), and comes back with the
  // terminal, also from the crash handler.
  void show_title(std::string_view text);
  // The terminal's own title back, where this take set one.
  void title_back();
  // Whether the title is this take's.
  bool showing_title() const { return title_pushed_; }

  // The terminal's size now.
  void size(int* columns, int* rows) const;

  // Writes everything to the terminal, waiting for room in it for as long
  // as no signal to end the run has come. Once one has, nothing is waited
  // for: what a terminal that has stopped reading does not take at once is
  // dropped, and false comes back.
  bool write_all(std::string_view bytes) const;

  // Waits until the terminal has input or timeout_ms passes (-1: no limit),
  // or a signal comes. Returns true when input is there.
  bool wait_input(int timeout_ms) const;
  // Reads what is there (after wait_input); 0 on end of input.
  long read_input(char* buffer, size_t size) const;

  // The flags set by the handlers since the last call; clears them.
  static SignalFlags take_signals();
  // Whether a signal to end the run has come (the flag is left as it is).
  static bool stopping();
  // Ends the process by the signal that stopped the run, after the terminal
  // has been given back, so the shell sees how it ended.
  [[noreturn]] static void die_by(int signal_number);

 private:
  // Waits to be in the foreground, then sets raw mode and writes the take
  // sequence (with the question about Alt when `ask`). False when a signal
  // to end the run came first.
  bool enter(bool ask);
  // The give-back sequence, written as a run that ends writes it: what the
  // terminal has not taken of the frames before is thrown away to make
  // room for it, and nothing is waited for.
  void write_give_back_now(const std::string& bytes) const;

  int in_fd_, out_fd_;
  // The terminal on out_fd_ opened again, non-blocking, for every write to
  // it; out_fd_ itself where it cannot be.
  int write_fd_;
  termios saved_{}, raw_{};
  bool have_saved_ = false;
  bool taken_ = false;
  // How the terminal had Alt before take(), from its answer; none yet.
  std::optional<ModeState> meta_escape_found_;
  bool title_pushed_ = false;  // the terminal's own title is on its stack
};

// Asks the terminal on `out_fd` about itself: writes `questions` and reads
// its answers, without echo, until `complete` holds for them or timeout_ms
// passes. Only where out_fd is the controlling terminal, whose input the
// answers come to, and from the foreground: a background run waits
// (stopped) to be brought there. Empty otherwise. A signal that would end
// or stop the process meanwhile waits until the modes are back.
std::string ask_terminal(int out_fd, std::string_view questions, bool (*complete)(std::string_view),
                         int timeout_ms);

// The sequences that take and give back the screen (also written by the
// crash handler, so fixed in advance). meta_escape_found: the answer to
// take's request for mode 1036, if one came; title_pushed: the terminal's
// title was put on its stack. `ask`: with that request (not when taking
// again: the first answer says how the user had it).
std::string take_sequence(bool ask = true);
std::string give_back_sequence(std::optional<ModeState> meta_escape_found, bool title_pushed);

}  // namespace pigmento::terminal
