#include "host/terminal/presenter.h"

#include <algorithm>

#include "front/monitor.h"
#include "pc/emu/clock.h"

namespace pigmento::terminal {

Presenter::Presenter(TerminalSession& session, ColourDepth depth) : session_(session), depth_(depth) {
  session.size(&columns_, &rows_);
}

void Presenter::resized() {
  session_.size(&columns_, &rows_);
  have_shown_ = false;
}

std::pair<int, int> Presenter::cell_under(const emu::Machine& machine, int column, int line) const {
  const int screen_rows = machine.adapter().rows;
  const Placement at = place_screen(screen_rows, columns_, rows_);
  return {std::clamp(column - at.left, 0, kScreenColumns - 1), std::clamp(line - at.top, 0, screen_rows - 1)};
}

void Presenter::show(const emu::Machine& machine) {
  if (!session_.taken()) return;  // not while waiting for the foreground
  const front::MonitorSource source = front::monitor_source(machine);
  const bool blink_visible = emu::blink_visible(machine.frames());
  ScreenInputs& inputs = next_from_;
  take_screen_inputs(source, columns_, rows_, blink_visible, inputs);
  if (have_shown_ && inputs == shown_from_) return;
  // Only the cells that changed are built again, and only their rows
  // compared; a change of the palette, the border, the display start or the
  // size builds the whole frame.
  Frame& frame = next_frame_;
  std::string bytes;
  if (have_shown_ && changed_cells(shown_from_, inputs, &changed_)) {
    // The spare buffer is the frame shown before the last one: it differs
    // from the shown one only in the cells the last change touched.
    if (!spare_in_step_) frame = shown_;
    for (int cell : last_changed_) frame.cells[size_t(cell)] = shown_.cells[size_t(cell)];
    update_frame(source, blink_visible, changed_, frame, &changed_rows_);
    bytes = render_frame(shown_, frame, depth_, changed_rows_);
    // The terminal cells this change rewrote, for bringing the other buffer
    // up to date next time.
    last_changed_.clear();
    const Placement at = place_screen(source.rows, frame.width, frame.height);
    if (!front::blanked(source))
      for (int cell : changed_) {
        const int row = cell / kScreenColumns, column = cell % kScreenColumns;
        if (row >= source.rows || at.top + row >= frame.height || at.left + column >= frame.width) continue;
        last_changed_.push_back((at.top + row) * frame.width + at.left + column);
      }
    spare_in_step_ = true;
  } else {
    frame = build_frame(source, columns_, rows_, blink_visible);
    bytes = render_frame(have_shown_ ? &shown_ : nullptr, frame, depth_);
    last_changed_.clear();
    spare_in_step_ = false;
  }
  std::swap(shown_from_, inputs);
  if (!bytes.empty()) {
    session_.write_all(bytes);
    screen_bytes_ += bytes.size();
    ++frames_sent_;
  }
  std::swap(shown_, frame);
  have_shown_ = true;
}

Frame frame_of_machine(const emu::Machine& machine, int columns, int rows) {
  return build_frame(front::monitor_source(machine), columns, rows, emu::blink_visible(machine.frames()));
}

}  // namespace pigmento::terminal
