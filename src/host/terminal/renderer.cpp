// The renderer: a pure function from (previous frame, next frame) to bytes.
#include "pc/emu/cp437.h"
#include "host/terminal/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace pigmento::terminal {

namespace {

// A glyph no cell holds: a cell the terminal may show anything in.
constexpr char32_t kUnknownGlyph = 0xFFFFFFFF;

// A run of unchanged cells shorter than this is rewritten rather than
// jumped over: a cursor move costs about as many bytes.
constexpr int kMaxRewrittenGap = 4;

struct Pen {
  bool known = false;
  Rgb fg, bg;
  int fg_ansi = -1, bg_ansi = -1;  // with 16 colours
};

// One of a frame's sizes on a terminal of `size` cells, at most `most`.
int bounded(int size, int most) {
  if (size <= most) return std::max(size, 0);
  return most - ((size - most) & 1);  // of the terminal's parity
}

class Writer {
 public:
  Writer(std::string& out, ColourDepth depth, const Frame& frame)
      : out_(out), depth_(depth), width_(frame.width), top_(frame.top), left_(frame.left) {}

  void move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    append_cursor_to(out_, top_ + row + 1, left_ + column + 1);
    row_ = row;
    column_ = column;
  }

  void put(const Cell& cell) {
    if (sixteen_colours(depth_)) {
      put_sixteen(cell);
      return;
    }
    if (!pen_.known) {
      append_colours(out_, cell.fg, cell.bg, depth_);
    } else if (!(pen_.fg == cell.fg) && !(pen_.bg == cell.bg)) {
      append_colours(out_, cell.fg, cell.bg, depth_);
    } else if (!(pen_.fg == cell.fg)) {
      append_foreground(out_, cell.fg, depth_);
    } else if (!(pen_.bg == cell.bg)) {
      append_background(out_, cell.bg, depth_);
    }
    pen_ = {true, cell.fg, cell.bg, -1, -1};
    emu::append_utf8(out_, cell.glyph);
    ++column_;
    // After the last column the terminal holds a pending wrap: where the
    // next character lands depends on the terminal. Position again.
    if (column_ >= width_) row_ = -1;
  }

  // Whether writing `cell` with the current pen costs no colour change.
  bool same_pen(const Cell& cell) const {
    if (sixteen_colours(depth_)) return pen_.known && pen_.fg_ansi == ansi_of(cell.fg_ansi, cell.fg) &&
                                        pen_.bg_ansi == ansi_of(cell.bg_ansi, cell.bg);
    return pen_.known && pen_.fg == cell.fg && pen_.bg == cell.bg;
  }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  // The ANSI colour a cell gives, else the nearest of the VGA's.
  static int ansi_of(int8_t ansi, Rgb colour) {
    if (ansi >= 0) return ansi;
    Rgb vga[16];
    for (int i = 0; i < 16; ++i) vga[i] = vga_ansi_colour(i);
    return nearest_colour(colour, vga, 16);
  }

  // With 16 colours, the cell's ANSI colours: only the one that changed,
  // except on the console, which takes both.
  void put_sixteen(const Cell& cell) {
    const int fg = ansi_of(cell.fg_ansi, cell.fg), bg = ansi_of(cell.bg_ansi, cell.bg);
    const bool fg_changed = !pen_.known || pen_.fg_ansi != fg, bg_changed = !pen_.known || pen_.bg_ansi != bg;
    if (depth_ == ColourDepth::kConsole16 ? fg_changed || bg_changed : fg_changed && bg_changed)
      append_ansi_colours(out_, fg, bg, depth_);
    else if (fg_changed || bg_changed)
      append_ansi_colours(out_, fg_changed ? fg : -1, bg_changed ? bg : -1, depth_);
    pen_ = {true, cell.fg, cell.bg, fg, bg};
    emu::append_utf8(out_, cell.glyph);
    ++column_;
    if (column_ >= width_) row_ = -1;
  }

  std::string& out_;
  ColourDepth depth_;
  int width_, top_, left_;
  int row_ = -1, column_ = -1;
  Pen pen_;
};

// Cells are compared as bytes, a row at a time where it can: thousands of
// comparisons a frame, most of them of rows alike.
static_assert(std::has_unique_object_representations_v<Cell>, "a cell's bytes are its value");

bool same_cells(const Cell* a, const Cell* b, size_t count) { return std::memcmp(a, b, count * sizeof(Cell)) == 0; }

bool same_cell(const Cell& a, const Cell& b) { return std::memcmp(&a, &b, sizeof(Cell)) == 0; }

bool cell_changed(const Frame* previous, const Frame& next, int row, int column) {
  return previous == nullptr || !same_cell(previous->at(row, column), next.at(row, column));
}

bool same_row(const Frame& a, int row_a, const Frame& b, int row_b) {
  if (a.width <= 0) return true;
  return same_cells(&a.cells[size_t(row_a) * size_t(a.width)], &b.cells[size_t(row_b) * size_t(b.width)],
                    size_t(a.width));
}

// The columns a row's hash samples, spread over a row of `width` cells.
constexpr int kSamples = 8;
struct SampleColumns {
  explicit SampleColumns(int width) {
    for (int i = 0; i < kSamples; ++i) at[i] = width > 0 ? i * (width - 1) / (kSamples - 1) : 0;
  }
  int at[kSamples];
};

// A hash of some of a row's cells, spread over it: alike rows hash alike.
uint64_t row_hash(const Frame& frame, int row, const SampleColumns& columns) {
  if (frame.width <= 0) return 0;
  const Cell* x = &frame.cells[size_t(row) * size_t(frame.width)];
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < kSamples; ++i) {
    const int c = columns.at[i];
    const uint64_t v = uint64_t(x[c].glyph) ^ uint64_t(x[c].fg.r) << 32 ^ uint64_t(x[c].fg.g) << 40 ^
                       uint64_t(x[c].fg.b) << 48 ^ uint64_t(x[c].bg.r) << 56 ^ uint64_t(x[c].bg.g) << 24 ^
                       uint64_t(x[c].bg.b) << 16;
    h = (h ^ v) * 1099511628211ull;
  }
  return h;
}

// The first cell from `column` on of row `row` that differs in the two
// frames (the width where none does): most of a changed row is alike, and
// is passed over eight cells at a time.
int next_change(const Frame& previous, const Frame& next, int row, int column) {
  constexpr int kRun = 8;
  const Cell* a = &previous.at(row, 0);
  const Cell* b = &next.at(row, 0);
  while (column + kRun <= next.width && same_cells(a + column, b + column, kRun)) column += kRun;
  while (column < next.width && same_cell(a[column], b[column])) ++column;
  return column;
}

// Whether fewer than half the cells of row `row` differ in the two frames.
bool mostly_alike(const Frame& previous, const Frame& next, int row) {
  int differing = 0;
  for (int column = next_change(previous, next, row, 0); column < next.width;
       column = next_change(previous, next, row, column + 1))
    if (++differing * 2 >= next.width) return false;
  return true;
}

// Whether row `row` may differ: without a hint, every row may.
bool row_may_differ(const std::vector<bool>* changed_rows, int row) {
  return changed_rows == nullptr || (*changed_rows)[size_t(row)];
}

// When most of the screen moved up or down by whole rows (the intro's
// scroll), the terminal can move it itself: the rows by which `next` is
// `previous` shifted (positive: up), or 0.
int screen_shift(const Frame& previous, const Frame& next, const std::vector<bool>* changed_rows) {
  const int h = next.height;
  int unchanged = 0, in_place = 0;
  for (int r = 0; r < h; ++r) {
    if (!row_may_differ(changed_rows, r) || same_row(previous, r, next, r)) {
      ++unchanged;
      ++in_place;
    } else if (mostly_alike(previous, next, r)) {
      ++in_place;
    }
  }
  // Mostly in place already: rows alike, or changed in less than half
  // their cells (an animation in a corner of the screen), which no scroll
  // would send for less.
  if (in_place * 4 >= h * 3) return 0;
  // Alike rows have alike hashes: a shift is compared row by row only where
  // the hashes leave it a chance to win, and only on rows whose hashes agree.
  // (A cheap hash of a few cells: it only has to let the search skip.)
  std::vector<uint64_t> before(static_cast<size_t>(h)), after(static_cast<size_t>(h));
  const SampleColumns columns(next.width);
  for (int r = 0; r < h; ++r) {
    before[size_t(r)] = row_hash(previous, r, columns);
    after[size_t(r)] = row_may_differ(changed_rows, r) ? row_hash(next, r, columns) : before[size_t(r)];
  }
  int best = 0, best_rows = unchanged;
  for (int k = -(h - 1); k < h; ++k) {
    if (k == 0) continue;
    const int first = std::max(0, -k), end = std::min(h, h - k);
    int candidates = 0;
    for (int r = first; r < end; ++r) candidates += before[size_t(r + k)] == after[size_t(r)];
    if (candidates <= best_rows + 2) continue;
    int rows = 0;
    for (int r = first; r < end; ++r)
      rows += before[size_t(r + k)] == after[size_t(r)] && same_row(previous, r + k, next, r);
    if (rows > best_rows + 2) {
      best = k;
      best_rows = rows;
    }
  }
  return best;
}

// `previous` as the terminal shows it after scrolling by `shift` rows: the
// rows that came in are unknown, so every cell of them will be drawn.
Frame shifted(const Frame& previous, int shift) {
  Frame out = previous;
  const Cell unknown{kUnknownGlyph, {}, {}};
  for (int r = 0; r < out.height; ++r) {
    int from = r + shift;
    for (int c = 0; c < out.width; ++c)
      out.at(r, c) = from >= 0 && from < out.height ? previous.at(from, c) : unknown;
  }
  return out;
}

// Whether the terminal showing `previous` can be brought to `next` cell by
// cell: the same cells in the same place, the same colour around them.
bool comparable(const Frame& previous, const Frame& next) {
  return previous.width == next.width && previous.height == next.height && previous.top == next.top &&
         previous.left == next.left && previous.outside == next.outside;
}

// render_frame, with an optional hint of the rows that may differ.
std::string render(const Frame* previous, const Frame& next, ColourDepth depth, const std::vector<bool>* changed_rows) {
  if (previous != nullptr && !comparable(*previous, next)) previous = nullptr;
  if (previous == nullptr) changed_rows = nullptr;

  std::string body;
  body.reserve(4096);  // an update of the chart's animation, without growing on the way
  if (previous == nullptr && next.outside) {
    // The terminal beyond the frame: erased in the outside colour, which
    // terminals fill erased cells with (background colour erase).
    append_background(body, *next.outside, depth);
    body += kEraseDisplay;
  }
  Frame moved;
  // A scroll would move the terminal's rows around the frame too.
  if (previous != nullptr && !next.outside) {
    if (int shift = screen_shift(*previous, next, changed_rows); shift != 0) {
      append_scroll(body, shift);
      moved = shifted(*previous, shift);
      moved.cursor = previous->cursor;
      previous = &moved;
      changed_rows = nullptr;  // the rows moved: every one is compared
    }
  }
  Writer writer(body, depth, next);
  for (int row = 0; row < next.height; ++row) {
    if (!row_may_differ(changed_rows, row) || (previous != nullptr && same_row(*previous, row, next, row))) continue;
    int column = 0;
    while (column < next.width) {
      if (!cell_changed(previous, next, row, column)) {
        column = next_change(*previous, next, row, column + 1);
        continue;
      }
      // Bridge a short gap of unchanged cells on this row if they need no
      // colour change; otherwise move the cursor.
      if (writer.row() == row && column > writer.column() && column - writer.column() <= kMaxRewrittenGap) {
        bool cheap = true;
        for (int c = writer.column(); c < column; ++c)
          if (!writer.same_pen(next.at(row, c))) cheap = false;
        if (cheap)
          for (int c = writer.column(); c < column; ++c) writer.put(next.at(row, c));
      }
      writer.move_to(row, column);
      writer.put(next.at(row, column));
      ++column;
    }
  }

  const CursorState* before = previous != nullptr ? &previous->cursor : nullptr;
  const CursorState& after = next.cursor;
  bool cursor_changed = before == nullptr || !(*before == after);
  if (body.empty() && !cursor_changed) return {};

  std::string out;
  out.reserve(body.size() + 64);  // the modes and the cursor around it
  out += set_mode(DecMode::kSynchronizedOutput);
  bool was_visible = before == nullptr || before->visible;
  if (!body.empty() && was_visible) out += reset_mode(DecMode::kCursorVisible);
  out += body;
  if (after.visible) {
    if (!body.empty() || before == nullptr || before->row != after.row || before->column != after.column)
      append_cursor_to(out, next.top + after.row + 1, next.left + after.column + 1);
    if (before == nullptr || before->style != after.style || !before->visible) out += cursor_style(after.style);
    if (!body.empty() || !was_visible || before == nullptr || !before->visible) out += set_mode(DecMode::kCursorVisible);
  } else if (was_visible && body.empty()) {
    out += reset_mode(DecMode::kCursorVisible);
  }
  out += reset_mode(DecMode::kSynchronizedOutput);
  return out;
}

}  // namespace

Frame frame_for_terminal(int terminal_columns, int terminal_rows) {
  Frame frame(bounded(terminal_columns, kMaxFrameColumns), bounded(terminal_rows, kMaxFrameRows));
  if (frame.width < terminal_columns || frame.height < terminal_rows) {
    frame.left = (terminal_columns - frame.width) / 2;
    frame.top = (terminal_rows - frame.height) / 2;
    frame.outside = Rgb{};
  }
  return frame;
}

std::string render_frame(const Frame* previous, const Frame& next, ColourDepth depth) {
  return render(previous, next, depth, nullptr);
}

std::string render_frame(const Frame& previous, const Frame& next, ColourDepth depth,
                         const std::vector<bool>& changed_rows) {
  const bool hint_fits = changed_rows.size() == size_t(next.height);
  return render(&previous, next, depth, hint_fits ? &changed_rows : nullptr);
}

size_t minimal_update_bytes(const Frame* previous, const Frame& next, ColourDepth depth) {
  if (previous != nullptr && !comparable(*previous, next)) previous = nullptr;
  size_t total = 0;
  std::string scratch;
  for (int row = 0; row < next.height; ++row) {
    const Cell* before = nullptr;  // the cell written just before, in this run
    for (int column = 0; column < next.width; ++column) {
      if (!cell_changed(previous, next, row, column)) {
        before = nullptr;
        continue;
      }
      const Cell& cell = next.at(row, column);
      scratch.clear();
      if (before == nullptr) {
        append_cursor_to(scratch, next.top + row + 1, next.left + column + 1);
        append_colours(scratch, cell.fg, cell.bg, depth);
      } else if (!(before->fg == cell.fg) && !(before->bg == cell.bg)) {
        append_colours(scratch, cell.fg, cell.bg, depth);
      } else if (!(before->fg == cell.fg)) {
        append_foreground(scratch, cell.fg, depth);
      } else if (!(before->bg == cell.bg)) {
        append_background(scratch, cell.bg, depth);
      }
      emu::append_utf8(scratch, cell.glyph);
      total += scratch.size();
      before = &cell;
    }
  }
  return total;
}

size_t changed_glyph_bytes(const Frame* previous, const Frame& next) {
  if (previous != nullptr && !comparable(*previous, next)) previous = nullptr;
  size_t total = 0;
  std::string glyph;
  for (int row = 0; row < next.height; ++row)
    for (int column = 0; column < next.width; ++column)
      if (cell_changed(previous, next, row, column)) {
        glyph.clear();
        emu::append_utf8(glyph, next.at(row, column).glyph);
        total += glyph.size();
      }
  return total;
}

}  // namespace pigmento::terminal
