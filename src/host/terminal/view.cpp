#include "host/terminal/view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "front/services/message_lines.h"

namespace pigmento::terminal {

namespace {

constexpr int kColumns = 80;
constexpr uint8_t kHighlightBit = 0x80;  // attribute bit 7: blink, or bright background

}  // namespace

RowSpan focus_of(const FocusPicture& picture) {
  if (!picture.display_at_top || picture.cells == nullptr) return {};
  if (picture.cursor_row >= 0 && picture.cursor_row < picture.rows) return {picture.cursor_row, picture.cursor_row};
  RowSpan marked;
  for (int row = 0; row < picture.rows; ++row) {
    const uint8_t* cell = picture.cells + size_t(row) * kColumns * 2;
    for (int column = 0; column < kColumns; ++column)
      if ((cell[column * 2 + 1] & kHighlightBit) != 0) {
        if (marked.empty()) marked.first = row;
        marked.last = row;
        break;
      }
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
  std::fill(changed_since_input_.begin(), changed_since_input_.end(), false);
  field_row_ = cursor_row_;
  input_frame_ = frame;
  mark_at_input_ = mark_;
  std::fill(changes_since_input_.begin(), changes_since_input_.end(), uint8_t(0));
  scrolled_ = false;
}

bool View::changed(int row) const {
  return row >= 0 && row < int(changed_since_input_.size()) && changed_since_input_[size_t(row)];
}

RowSpan View::field_answer() const {
  if (field_row_ < 0) return {};
  for (int row = 0; row <= field_row_; ++row)
    if (changed(row)) return {};
  int latest = -1;
  for (int row = 0; row < int(changed_since_input_.size()); ++row)
    if (changed(row) && (latest < 0 || changed_in_[size_t(row)] >= changed_in_[size_t(latest)])) latest = row;
  if (latest < 0) return {field_row_, field_row_};
  RowSpan run{latest, latest};
  while (changed(run.first - 1)) --run.first;
  while (changed(run.last + 1)) ++run.last;
  return run;
}

RowSpan View::step_answer() const {
  if (field_row_ >= 0 || mark_ != mark_at_input_) return {};
  // The key's own change comes at once; what changes again is an
  // animation the rows-that-change-by-themselves rule has not caught yet.
  RowSpan span;
  uint64_t first = 0;
  for (int row = 0; row < int(changes_since_input_.size()); ++row) {
    if (changes_since_input_[size_t(row)] != 1 || lively_[size_t(row)]) continue;
    const uint64_t in = changed_in_[size_t(row)];
    if (span.empty() || in < first) span = {row, row}, first = in;
    else if (in == first) span.last = row;
  }
  return span;
}

void View::note_changes(const std::vector<int>& rows, const FocusPicture& picture) {
  last_frame_ = picture.frame;
  mark_.clear();
  for (int row : rows) {
    uint8_t& changes = changes_since_input_[size_t(row)];
    if (changes < 2) ++changes;
  }
  if (picture.cells == nullptr) return;
  for (int cell = 0; cell < picture.rows * kColumns; ++cell)
    if ((picture.cells[size_t(cell) * 2 + 1] & kHighlightBit) != 0) mark_.push_back(cell);
  // While the picture moves (a smooth scroll), and in the first picture
  // after it, every row changes: no row's own doing.
  const bool settled = picture.display_at_top && last_at_top_;
  last_at_top_ = picture.display_at_top;
  const bool quiet = input_frame_ == kNever || picture.frame >= input_frame_ + kQuietFrames;
  if (!quiet || !settled) return;
  for (int row : rows) {
    uint64_t& first = quiet_change_at_[size_t(row)];
    if (first == kNever) first = picture.frame;
    else if (picture.frame >= first + kQuietFrames) lively_[size_t(row)] = true;
  }
}

bool View::show(const FocusPicture& picture) {
  const int before = top_;
  const size_t size = size_t(picture.rows) * kColumns * 2;
  ++pictures_;
  std::vector<int> rows_changed;
  if (picture.cells == nullptr || last_cells_.size() != size) {
    const size_t rows = size_t(std::max(0, picture.rows));
    changed_since_input_.assign(rows, true);
    changed_in_.assign(rows, pictures_);
    quiet_change_at_.assign(rows, kNever);
    lively_.assign(rows, false);
    changes_since_input_.assign(rows, uint8_t(2));  // a new picture is no key's answer
  } else {
    for (int row = 0; row < picture.rows; ++row) {
      const size_t at = size_t(row) * kColumns * 2;
      if (std::memcmp(&last_cells_[at], picture.cells + at, kColumns * 2) != 0) {
        changed_since_input_[size_t(row)] = true;
        changed_in_[size_t(row)] = pictures_;
        rows_changed.push_back(row);
      }
    }
  }
  note_changes(rows_changed, picture);
  if (picture.cells != nullptr)
    last_cells_.assign(picture.cells, picture.cells + size);
  else
    last_cells_.clear();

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

void cut_view(const Frame& picture, const ViewLayout& layout, Frame& out) {
  out.width = picture.width;
  out.height = layout.rows;
  out.cells.assign(picture.cells.begin() + std::ptrdiff_t(layout.top) * picture.width,
                   picture.cells.begin() + std::ptrdiff_t(layout.top + layout.rows) * picture.width);
  out.cursor = picture.cursor;
  // A frame bounded in a very wide terminal keeps its place in it; the
  // view's rows start at the terminal's top.
  out.top = 0;
  out.left = picture.left;
  out.outside = picture.outside;
  const int cursor_row = picture.cursor.row - layout.top;
  if (cursor_row < 0 || cursor_row >= layout.rows) out.cursor = CursorState{};
  else out.cursor.row = cursor_row;
  if (out.width <= 0) return;
  if (layout.sign == ViewSign::kMargin) {
    // The margin is in the border colour; the bar in black or white, which
    // ever stands out from it.
    for (int row = 0; row < layout.rows; ++row) {
      Cell& cell = out.at(row, out.width - 1);
      const int light = cell.bg.r * 3 + cell.bg.g * 6 + cell.bg.b;
      cell.fg = light > 1280 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
      cell.glyph = row >= layout.thumb.first && row <= layout.thumb.last ? U'\u2588' : U'\u2502';
    }
  }
}

}  // namespace pigmento::terminal
