#include "host/terminal/presenter.h"

#include <algorithm>
#include <cstdlib>

#include "front/pc/monitor.h"
#include "pc/emu/clock.h"

namespace pigmento::terminal {

Presenter::Presenter(TerminalSession& session, ColourDepth depth, bool has_title, const ChartLook& look)
    : session_(session), depth_(depth), has_title_(has_title), in_tmux_(std::getenv("TMUX") != nullptr), look_(look) {
  session.size(&columns_, &rows_);
}

void Presenter::resized() {
  session_.size(&columns_, &rows_);
  palette_set_ = false;  // also after a stop, whose give-back put the palette back
  have_shown_ = false;
  have_view_ = false;
  spare_view_in_step_ = false;
}

void Presenter::show_title(const std::string& title) {
  if (!has_title_) return;
  if (title.empty()) {
    session_.title_back();  // nothing where the terminal has its own
  } else if (title != shown_title_ || !session_.showing_title()) {
    // Also again after a stop, whose give-back took the title back.
    session_.show_title(title);
  }
  shown_title_ = title;
}

std::pair<int, int> Presenter::cell_under(const emu::Machine& machine, int column, int line) const {
  const int screen_rows = machine.adapter().rows;
  const Placement at = place_screen(screen_rows, columns_, std::max(rows_, screen_rows));
  return {std::clamp(column - at.left, 0, kScreenColumns - 1),
          std::clamp(view_.picture_row(line) - at.top, 0, screen_rows - 1)};
}

bool Presenter::on_scroll_bar(int column) const {
  // The bar is the rightmost column of the frame shown, which a very wide
  // terminal has in its middle.
  return have_view_ && shows_screen() && shown_layout_.sign == ViewSign::kMargin &&
         column == view_shown_.left + view_shown_.width - 1;
}

FocusPicture focus_picture(const front::MonitorSource& source, const ScreenInputs& inputs, uint64_t frame) {
  FocusPicture p;
  p.frame = frame;
  p.cells = inputs.cells.data();
  p.rows = int(inputs.cells.size() / (kScreenColumns * 2));
  const int shift = front::whole_row_shift(source);
  p.display_at_top = source.start_address == 0 && shift == 0;
  p.first_cell = uint32_t(source.start_address) + uint32_t(shift * kScreenColumns);
  const front::MonitorCursor cursor = front::monitor_cursor(source);
  if (!front::blanked(source) && cursor.shown) p.cursor_row = cursor.row;
  return p;
}

void Presenter::show_size_notice() {
  show_title("");
  Frame notice = size_notice_frame(columns_, rows_, in_tmux_);
  if (have_view_ && notice.width == view_shown_.width && notice.cells == view_shown_.cells) return;
  const std::string bytes = render_frame(have_view_ ? &view_shown_ : nullptr, notice, depth_);
  session_.write_all(bytes);
  screen_bytes_ += bytes.size();
  ++frames_sent_;
  view_shown_ = std::move(notice);
  have_view_ = true;
  spare_view_in_step_ = false;
}

void Presenter::set_palette(const front::MonitorSource& source) {
  if (!sixteen_colours(depth_) || look_.palette == PaletteProtocol::kNone) return;
  const ScreenColours colours(source, look_);
  std::string bytes;
  for (int c = 0; c < 16; ++c) {
    const int i = ansi_of_vga(c);
    if (palette_set_ && palette_[i] == colours.attribute.c[c]) continue;
    palette_[i] = colours.attribute.c[c];
    bytes += look_.palette == PaletteProtocol::kLinux ? linux_set_colour(i, palette_[i]) : osc_set_colour(i, palette_[i]);
  }
  palette_set_ = true;
  if (!bytes.empty()) session_.write_all(bytes);
}

bool Presenter::bring_up_to_date(const front::MonitorSource& source, const ScreenInputs& inputs, bool blink_visible,
                                 int picture_rows, Frame& frame) {
  // Only the cells that changed are built again, and only their rows
  // compared; a change of the palette, the border, the display start or the
  // size builds the whole frame.
  if (have_shown_ && changed_cells(shown_from_, inputs, &changed_)) {
    // The spare buffer is the frame shown before the last one: it differs
    // from the shown one only in the cells the last change touched.
    if (!spare_in_step_) frame = shown_;
    for (int cell : last_changed_) frame.cells[size_t(cell)] = shown_.cells[size_t(cell)];
    update_frame(source, blink_visible, changed_, frame, &changed_rows_, look_);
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
    return true;
  }
  frame = build_frame(source, columns_, picture_rows, blink_visible, look_);
  last_changed_.clear();
  spare_in_step_ = false;
  return false;
}

std::string Presenter::render(const ViewLayout& layout, int picture_rows, bool same_picture, bool rows_known,
                              const Frame& frame) {
  std::string bytes;
  if (layout.rows == picture_rows && layout.sign == ViewSign::kNone) {
    // The whole picture fits: it is what the terminal shows.
    bytes = rows_known ? render_frame(shown_, frame, depth_, changed_rows_)
                       : render_frame(have_shown_ ? &shown_ : nullptr, frame, depth_);
  } else {
    const bool same_rows = rows_known && have_view_ && layout == shown_layout_;
    if (same_rows) {
      // The same rows in view: only those that changed in the picture can differ.
      view_rows_.assign(size_t(layout.rows), false);
      for (int row = 0; row < layout.rows; ++row) view_rows_[size_t(row)] = changed_rows_[size_t(layout.top + row)];
    }
    if (same_rows && spare_view_in_step_ && last_view_rows_.size() == view_rows_.size()) {
      // The spare view is the one shown before the last: it lacks the
      // rows that changed then and now.
      for (size_t row = 0; row < view_rows_.size(); ++row)
        last_view_rows_[row] = last_view_rows_[row] || view_rows_[row];
      cut_view_rows(frame, layout, last_view_rows_, view_next_);
    } else {
      cut_view(same_picture ? shown_ : frame, layout, view_next_);
    }
    bytes = same_rows ? render_frame(view_shown_, view_next_, depth_, view_rows_)
                      : render_frame(have_view_ ? &view_shown_ : nullptr, view_next_, depth_);
    std::swap(view_shown_, view_next_);
    have_view_ = true;
    spare_view_in_step_ = same_rows;
    if (same_rows) last_view_rows_ = view_rows_;
  }
  return bytes;
}

void Presenter::show(const emu::Machine& machine) {
  if (!session_.taken()) return;  // not while waiting for the foreground
  if (!shows_screen()) {
    show_size_notice();
    return;
  }
  const front::MonitorSource source = front::monitor_source(machine);
  const bool blink_visible = emu::blink_visible(machine.frames());
  // The whole picture: the screen in its border, as a terminal of at least
  // the screen's height shows it.
  const int picture_rows = std::max(rows_, source.rows);
  const ViewSize size{columns_, rows_, picture_rows, place_screen(source.rows, columns_, picture_rows).top};
  if (size != view_size_) {
    view_size_ = size;
    view_.resize(columns_, rows_, picture_rows, size.screen_top, source.rows);
    have_shown_ = false;
    have_view_ = false;
    spare_view_in_step_ = false;
  }
  ScreenInputs& inputs = next_from_;
  take_screen_inputs(source, columns_, picture_rows, blink_visible, inputs);
  if (!have_shown_ || inputs.look != shown_from_.look) set_palette(source);
  const bool same_picture = have_shown_ && inputs == shown_from_;
  if (!same_picture) view_.show(focus_picture(source, inputs, machine.frames()));
  const ViewLayout layout = view_.layout();
  show_title(layout.title);
  if (same_picture && layout == shown_layout_) return;
  Frame& frame = next_frame_;
  const bool rows_known = !same_picture && bring_up_to_date(source, inputs, blink_visible, picture_rows, frame);
  const std::string bytes = render(layout, picture_rows, same_picture, rows_known, frame);
  shown_layout_ = layout;
  if (!bytes.empty()) {
    session_.write_all(bytes);
    screen_bytes_ += bytes.size();
    ++frames_sent_;
  }
  if (!same_picture) {
    std::swap(shown_from_, inputs);
    std::swap(shown_, frame);
  }
  have_shown_ = true;
}

Frame frame_of_machine(const emu::Machine& machine, int columns, int rows) {
  return build_frame(front::monitor_source(machine), columns, rows, emu::blink_visible(machine.frames()));
}

}  // namespace pigmento::terminal
