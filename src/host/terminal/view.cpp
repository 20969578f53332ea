#include "host/terminal/view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "front/services/message_lines.h"

namespace pigmento::terminal {

namespace {

constexpr int kColumns = 80;
constexpr uint8_t kHighlightBit = 0x80;  // attribute bit 7: blink, or bright background

// Whether a row of cells (character, attribute) has a cell with the
// highlight bit. Four cells at a time: every picture's rows are looked
// through, and most have none.
bool row_highlighted(const uint8_t* row) {
  static constexpr uint8_t kBits[8] = {0, kHighlightBit, 0, kHighlightBit, 0, kHighlightBit, 0, kHighlightBit};
  static_assert(kColumns * 2 % sizeof(uint64_t) == 0);
  uint64_t attribute_bits;  // in the byte order of the loads below
  std::memcpy(&attribute_bits, kBits, sizeof attribute_bits);
  for (size_t at = 0; at < kColumns * 2; at += sizeof(uint64_t)) {
    uint64_t four;
    std::memcpy(&four, row + at, sizeof four);
    if ((four & attribute_bits) != 0) return true;
  }
  return false;
}

}  // namespace

RowSpan focus_of(const FocusPicture& picture) {
  if (!picture.display_at_top || picture.cells == nullptr) return {};
  if (picture.cursor_row >= 0 && picture.cursor_row < picture.rows) return {picture.cursor_row, picture.cursor_row};
  RowSpan marked;
  for (int row = 0; row < picture.rows; ++row)
    if (row_highlighted(picture.cells + size_t(row) * kColumns * 2)) {
      if (marked.empty()) marked.first = row;
      marked.last = row;
    }
  return marked;
}

void View::resize(int terminal_columns, int terminal_rows, int picture_rows, int screen_top, int screen_rows) {
  columns_ = terminal_columns;
  rows_ = std::max(1, terminal_rows);
  picture_rows_ = std::max(picture_rows, rows_);
  screen_top_ = screen_top;
  screen_rows_ = screen_rows;
  top_ = std::clamp(top_, 0, max_top());
  follow_again_ = true;
  scrolled_ = false;
}

int View::max_top() const { return picture_rows_ - std::min(rows_, picture_rows_); }

void View::input_given(uint64_t frame) {
  follow_again_ = true;
  for (RowState& row : row_states_) row.changed = false, row.changes = 0;
  field_row_ = cursor_row_;
  input_frame_ = frame;
  mark_at_input_ = mark_;
  shown_at_input_ = shown_;
  scrolled_ = false;
}

bool View::changed(int row) const {
  return row >= 0 && row < int(row_states_.size()) && row_states_[size_t(row)].changed;
}

RowSpan View::field_answer() const {
  if (field_row_ < 0) return {};
  for (int row = 0; row <= field_row_; ++row)
    if (changed(row)) return {};
  int latest = -1;
  for (int row = 0; row < int(row_states_.size()); ++row)
    if (changed(row) && (latest < 0 || row_states_[size_t(row)].picture >= row_states_[size_t(latest)].picture))
      latest = row;
  if (latest < 0) return {field_row_, field_row_};
  RowSpan run{latest, latest};
  while (changed(run.first - 1)) --run.first;
  while (changed(run.last + 1)) ++run.last;
  return run;
}

bool View::mark_stayed() const {
  const uint64_t from = std::max(shown_.from, shown_at_input_.from), to = std::min(shown_.to, shown_at_input_.to);
  const auto in_both = [from, to](uint64_t cell) { return cell >= from && cell < to; };
  auto now = mark_.begin(), then = mark_at_input_.begin();
  for (;;) {
    now = std::find_if(now, mark_.end(), in_both);
    then = std::find_if(then, mark_at_input_.end(), in_both);
    if (now == mark_.end() || then == mark_at_input_.end()) return now == mark_.end() && then == mark_at_input_.end();
    if (*now++ != *then++) return false;
  }
}

RowSpan View::first_change(bool still) const {
  // The key's own change comes at once; what changes again is an
  // animation the rows-that-change-by-themselves rule has not caught yet.
  RowSpan span;
  uint64_t first = 0;
  for (int row = 0; row < int(row_states_.size()); ++row) {
    const RowState& state = row_states_[size_t(row)];
    if (state.changes != 1 || state.lively) continue;
    if (still && (state.quiet_change_at != kNever || state.shown_since + kQuietFrames > input_frame_)) continue;
    if (span.empty() || state.picture < first) span = {row, row}, first = state.picture;
    else if (state.picture == first) span.last = row;
  }
  return span;
}

RowSpan View::step_answer() const {
  if (field_row_ != kNoField || !mark_stayed()) return {};
  RowSpan span = first_change(false);
  // Seen seldom, the key's picture also holds an animation's change not
  // yet known as one; rows that changed by themselves before are its.
  if (!span.empty() && span.last - span.first + 1 > rows_) {
    const RowSpan still = first_change(true);
    if (!still.empty()) span = still;
  }
  return span;
}

void View::note_changes(const std::vector<int>& rows, const FocusPicture& picture) {
  // A change came after the last picture: with no key or click for
  // kQuietFrames before it only where that picture came that late.
  const uint64_t since = last_frame_;
  last_frame_ = picture.frame;
  mark_.clear();
  for (int row : rows) {
    uint8_t& changes = row_states_[size_t(row)].changes;
    if (changes < 2) ++changes;
  }
  if (picture.cells == nullptr) return;
  for (int row = 0; row < picture.rows; ++row) {
    const uint8_t* cells = picture.cells + size_t(row) * kColumns * 2;
    if (!row_highlighted(cells)) continue;
    for (int column = 0; column < kColumns; ++column)
      if ((cells[column * 2 + 1] & kHighlightBit) != 0)
        mark_.push_back(uint64_t(picture.first_cell) + uint64_t(row * kColumns + column));
  }
  const bool quiet = input_frame_ == kNever || since >= input_frame_ + kQuietFrames;
  if (!quiet) return;
  for (int row : rows) {
    RowState& state = row_states_[size_t(row)];
    if (state.quiet_change_at == kNever) state.quiet_change_at = picture.frame;
    else if (picture.frame >= state.quiet_change_at + kQuietFrames) state.lively = true;
  }
}

void View::follow_memory(int shift, int rows, uint64_t frame) {
  if (shift == 0) return;
  std::vector<RowState> before = std::move(row_states_);
  row_states_.assign(size_t(rows), new_row(frame));
  for (int row = std::max(0, -shift); row < rows && row + shift < rows; ++row)
    row_states_[size_t(row)] = before[size_t(row + shift)];
  if (field_row_ >= 0) field_row_ = field_row_ - shift >= 0 && field_row_ - shift < rows ? field_row_ - shift : kFieldGone;
}

std::vector<int> View::compare_rows(const FocusPicture& picture) {
  std::vector<int> rows_changed;
  const size_t size = size_t(std::max(0, picture.rows)) * kColumns * 2;
  const int rows = std::max(0, picture.rows);
  const int64_t moved = int64_t(picture.first_cell) - int64_t(last_first_cell_);
  if (picture.cells == nullptr || last_cells_.size() != size || moved % kColumns != 0) {
    row_states_.assign(size_t(rows), new_row(picture.frame));  // a new picture is no key's answer
  } else {
    const int shift = int(moved / kColumns);
    follow_memory(shift, rows, picture.frame);
    for (int row = std::max(0, -shift); row < rows && row + shift < rows; ++row) {
      const size_t now = size_t(row) * kColumns * 2, was = size_t(row + shift) * kColumns * 2;
      if (std::memcmp(&last_cells_[was], picture.cells + now, kColumns * 2) != 0) {
        row_states_[size_t(row)].changed = true;
        row_states_[size_t(row)].picture = pictures_;
        rows_changed.push_back(row);
      }
    }
  }
  if (picture.cells != nullptr)
    last_cells_.assign(picture.cells, picture.cells + size);
  else
    last_cells_.clear();
  last_first_cell_ = picture.first_cell;
  shown_ = {picture.first_cell, uint64_t(picture.first_cell) + uint64_t(rows) * kColumns};
  return rows_changed;
}

bool View::show(const FocusPicture& picture) {
  const int before = top_;
  ++pictures_;
  note_changes(compare_rows(picture), picture);

  RowSpan focus = focus_of(picture);
  if (picture.display_at_top && picture.cells != nullptr && picture.cursor_row < 0) {
    RowSpan answer = field_answer();
    if (answer.empty()) answer = step_answer();
    if (!answer.empty()) focus = answer;
  }
  cursor_row_ = picture.display_at_top ? picture.cursor_row : -1;
  if (!focus.empty() && !scrolled_ && (focus != followed_ || follow_again_)) {
    follow(focus);
    followed_ = focus;
    follow_again_ = false;
  }
  return top_ != before;
}

void View::follow(const RowSpan& focus) {
  // The run of rows that changed together with the focus since the last
  // input: the field's dialogue or notice. Where that is taller than the
  // view, the focus alone; where that is too, its first rows.
  int first = focus.first, last = focus.last;
  while (changed(first - 1)) --first;
  while (changed(last + 1)) ++last;
  RowSpan core{first, last};
  if (core.last - core.first + 1 > rows_) core = focus;
  if (core.last - core.first + 1 > rows_) core.last = core.first + rows_ - 1;
  core.first += screen_top_;
  core.last += screen_top_;
  // The least move that shows the core, with as much context around it as
  // the view has room for.
  if (core.first - kContextRows < top_) top_ = std::max(core.first - kContextRows, core.last - rows_ + 1);
  if (core.last + kContextRows >= top_ + rows_) top_ = std::min(core.last + kContextRows - rows_ + 1, core.first);
  top_ = std::clamp(top_, 0, max_top());
}

bool View::move_to(int top) {
  const int before = top_;
  top_ = std::clamp(top, 0, max_top());
  scrolled_ = true;
  return top_ != before;
}

bool View::wheel(int notches) { return move_to(top_ + notches * kWheelRows); }

bool View::scroll(ViewScroll how) {
  // A page keeps two rows of the one before, for reading on.
  const int page = std::max(1, std::min(rows_, picture_rows_) - kContextRows);
  switch (how) {
    case ViewScroll::kRowUp: return move_to(top_ - 1);
    case ViewScroll::kRowDown: return move_to(top_ + 1);
    case ViewScroll::kPageUp: return move_to(top_ - page);
    case ViewScroll::kPageDown: return move_to(top_ + page);
    case ViewScroll::kTop: return move_to(0);
    case ViewScroll::kBottom: return move_to(max_top());
  }
  return false;
}

bool View::bar_clicked(int terminal_row) {
  // The bar stands for the whole picture: the row clicked is the middle
  // of the rows then shown.
  const int shown = std::min(rows_, picture_rows_);
  return move_to((terminal_row * picture_rows_ + picture_rows_ / 2) / shown - shown / 2);
}

int View::terminal_row(int picture_row) const {
  const int row = picture_row - top_;
  return row >= 0 && row < rows_ ? row : -1;
}

ViewLayout View::layout() const {
  ViewLayout l;
  l.top = top_;
  l.rows = std::min(rows_, picture_rows_);
  l.picture_rows = picture_rows_;
  if (picture_rows_ <= rows_) return l;
  // The screen's rows in view, 1-based, for the title.
  const int first = std::max(top_ - screen_top_, 0) + 1;
  const int last = std::min(top_ + l.rows - screen_top_, screen_rows_);
  if (columns_ > kColumns) {
    l.sign = ViewSign::kMargin;
    l.thumb.first = top_ * l.rows / picture_rows_;
    l.thumb.last = std::max(l.thumb.first, ((top_ + l.rows) * l.rows + picture_rows_ - 1) / picture_rows_ - 1);
    l.thumb.last = std::min(l.thumb.last, l.rows - 1);
  } else {
    l.sign = ViewSign::kTitle;
    l.title = "pigmento: rows " + std::to_string(first) + "-" + std::to_string(last) + " of " +
              std::to_string(screen_rows_) + std::string(kScrollHint);
  }
  return l;
}

bool view_fits(int terminal_columns, int terminal_rows) {
  return terminal_columns >= kViewMinColumns && terminal_rows >= kViewMinRows;
}

std::string too_small_text(int terminal_columns, int terminal_rows, bool in_tmux, const std::string& lead) {
  std::string what = terminal_columns < kViewMinColumns && terminal_rows < kViewMinRows ? "wider and taller"
                     : terminal_columns < kViewMinColumns                             ? "wider"
                                                                                      : "taller";
  std::string text = lead + "the colour chart needs a terminal of at least " + std::to_string(kViewMinColumns) +
                     " x " + std::to_string(kViewMinRows) + "; this one is " + std::to_string(terminal_columns) +
                     " x " + std::to_string(terminal_rows) + ". Make the window " + what + " (or the font smaller)";
  // A tmux pane is its window less the status line: an 80 x 24 window
  // gives 80 x 23, and a shorter one too little.
  if (in_tmux && terminal_rows < kViewMinRows)
    text += "; tmux's status line takes a row of the window: turn it off (tmux set -g status off) "
            "or make the window bigger";
  return text;
}

Frame size_notice_frame(int terminal_columns, int terminal_rows, bool in_tmux) {
  // Bounded as every frame is: a terminal that reports a huge width (and
  // too few rows) gets the text in the middle of it.
  Frame frame = frame_for_terminal(terminal_columns, terminal_rows);
  const Rgb grey{0xAA, 0xAA, 0xAA}, black{};
  for (Cell& cell : frame.cells) cell = {U' ', grey, black};
  const std::string text =
      too_small_text(terminal_columns, terminal_rows, in_tmux, "Pigmento: ") + "; keys still reach the chart, Esc cancels it.";
  const std::vector<std::string> lines = front::wrap_text(text, frame.width);
  for (int row = 0; row < int(lines.size()) && row < frame.height; ++row)
    for (int column = 0; column < int(lines[size_t(row)].size()) && column < frame.width; ++column)
      frame.at(row, column).glyph = char32_t(static_cast<unsigned char>(lines[size_t(row)][size_t(column)]));
  return frame;
}

namespace {

// The scroll bar's cell of the view's row `row`, in the margin: in black or
// white, which ever stands out from the border colour there.
void draw_bar_cell(const ViewLayout& layout, int row, Frame& out) {
  Cell& cell = out.at(row, out.width - 1);
  const int light = cell.bg.r * 3 + cell.bg.g * 6 + cell.bg.b;
  cell.fg = light > 1280 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  cell.glyph = row >= layout.thumb.first && row <= layout.thumb.last ? U'\u2588' : U'\u2502';
}

void cut_row(const Frame& picture, const ViewLayout& layout, int row, Frame& out) {
  std::copy_n(picture.cells.begin() + std::ptrdiff_t(layout.top + row) * picture.width, picture.width,
              out.cells.begin() + std::ptrdiff_t(row) * out.width);
  if (layout.sign == ViewSign::kMargin) draw_bar_cell(layout, row, out);
}

void cut_cursor(const Frame& picture, const ViewLayout& layout, Frame& out) {
  out.cursor = picture.cursor;
  const int cursor_row = picture.cursor.row - layout.top;
  if (cursor_row < 0 || cursor_row >= layout.rows) out.cursor = CursorState{};
  else out.cursor.row = cursor_row;
}

}  // namespace

void cut_view(const Frame& picture, const ViewLayout& layout, Frame& out) {
  out.width = picture.width;
  out.height = layout.rows;
  out.cells.resize(size_t(std::max(0, picture.width)) * size_t(std::max(0, layout.rows)));
  // A frame bounded in a very wide terminal keeps its place in it; the
  // view's rows start at the terminal's top.
  out.top = 0;
  out.left = picture.left;
  out.outside = picture.outside;
  cut_cursor(picture, layout, out);
  if (out.width <= 0) return;
  for (int row = 0; row < layout.rows; ++row) cut_row(picture, layout, row, out);
}

void cut_view_rows(const Frame& picture, const ViewLayout& layout, const std::vector<bool>& rows, Frame& out) {
  cut_cursor(picture, layout, out);
  if (out.width <= 0) return;
  for (int row = 0; row < layout.rows && row < int(rows.size()); ++row)
    if (rows[size_t(row)]) cut_row(picture, layout, row, out);
}

}  // namespace pigmento::terminal
