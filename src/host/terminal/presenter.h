// What the terminal shows of the emulated monitor: at each call, a frame of
// the monitor model (front/pc/monitor.h) sent as its changes from the frame
// shown. Nothing is built when nothing the frame comes from changed, and
// otherwise only what changed, in a spare buffer kept in step with the shown
// one (double buffering). The frames are the whole picture, as a terminal of
// at least the screen's height shows it; a shorter terminal shows the view's
// rows of it (view.h), and one too small for it says what to do.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/frame.h"
#include "host/terminal/screen.h"
#include "host/terminal/tty.h"
#include "host/terminal/view.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {

// What the monitor shows that tells the view where the user works: the
// screen's cells (`inputs`, which must outlive it, taken from `source`),
// the cursor where the CRT controller draws it, at the PC's `frame`.
FocusPicture focus_picture(const front::MonitorSource& source, const ScreenInputs& inputs, uint64_t frame);

class Presenter {
 public:
  // Draws on `session` (which must outlive it) at its size now.
  // has_title: the terminal has a window title (the Linux console has
  // none), where a view of 80 columns says which rows it shows. `look`:
  // the colours as this terminal shows them after the chart.
  Presenter(TerminalSession& session, ColourDepth depth, bool has_title, const ChartLook& look = {});

  // Brings the terminal up to date with what the monitor shows now.
  void show(const emu::Machine& machine);
  // The terminal's size changed: the next show draws the whole frame.
  void resized();

  // Whether the terminal is large enough to show the screen (else it shows
  // what to do).
  bool shows_screen() const { return view_fits(columns_, rows_); }
  // The emulated text cell (column, row), 0-based, under the terminal cell
  // (column, line) in the view; outside the screen, the nearest cell on it.
  std::pair<int, int> cell_under(const emu::Machine& machine, int column, int line) const;
  // The program got a key or a click: the view follows again, and what the
  // screen shows from now on answers it.
  void input_given(const emu::Machine& machine) { view_.input_given(machine.frames()); }
  // Notches of the mouse wheel (negative: up) scroll the view.
  void wheel(int notches) { view_.wheel(notches); }
  // The host's scroll keys.
  void scroll(ViewScroll how) { view_.scroll(how); }
  // Whether the terminal cell (column, line) is on the scroll bar, which
  // a press there moves instead of reaching the program.
  bool on_scroll_bar(int column) const;
  void scroll_bar_pressed(int line) { view_.bar_clicked(line); }

  // Bytes sent to the terminal for the screen, and frames sent.
  uint64_t screen_bytes() const { return screen_bytes_; }
  uint64_t frames_sent() const { return frames_sent_; }

 private:
  TerminalSession& session_;
  ColourDepth depth_;
  bool has_title_;
  bool in_tmux_;  // a tmux pane: the size notice says its status line takes a row
  ChartLook look_;
  // The palette of a terminal of 16 colours as the chart set it (ANSI
  // order): its 16 colours are the chart's own while it is open.
  void set_palette(const front::MonitorSource& source);
  Rgb palette_[16];
  bool palette_set_ = false;
  int columns_ = 80, rows_ = 50;

  Frame shown_, next_frame_;
  bool have_shown_ = false;
  // What the shown frame was built from: when nothing of it changed, no
  // frame is built at all, and otherwise only what changed.
  ScreenInputs shown_from_, next_from_;
  std::vector<int> changed_;
  std::vector<bool> changed_rows_;
  // The terminal cells (row x width + column) by which the spare frame
  // buffer differs from the shown one, when it is in step otherwise.
  std::vector<int> last_changed_;
  bool spare_in_step_ = false;

  // The view of the picture, and the terminal frames it cut.
  void show_size_notice();
  // The picture `frame` brought up to date with `inputs`: only the cells
  // that changed where it can, rebuilt whole otherwise. True when only some
  // rows changed (changed_rows_ says which).
  bool bring_up_to_date(const front::MonitorSource& source, const ScreenInputs& inputs, bool blink_visible,
                        int picture_rows, Frame& frame);
  // The bytes that take the terminal from what it shows to `layout` of
  // the picture (`frame`, or the shown one when the picture is the same).
  std::string render(const ViewLayout& layout, int picture_rows, bool same_picture, bool rows_known,
                     const Frame& frame);
  View view_;
  ViewLayout shown_layout_;
  struct ViewSize {
    int columns = 0, rows = 0, picture_rows = 0, screen_top = 0;
    friend bool operator==(const ViewSize&, const ViewSize&) = default;
  } view_size_;
  Frame view_shown_, view_next_;
  std::vector<bool> view_rows_;
  bool have_view_ = false;
  // The spare view differs from the shown one only in the rows that
  // changed last time (last_view_rows_), the layout being the same.
  bool spare_view_in_step_ = false;
  std::vector<bool> last_view_rows_;
  // The title shown, empty: the terminal's own.
  void show_title(const std::string& title);
  std::string shown_title_;

  uint64_t screen_bytes_ = 0, frames_sent_ = 0;
};

// The frame of what the monitor shows now.
Frame frame_of_machine(const emu::Machine& machine, int columns, int rows);

}  // namespace pigmento::terminal
