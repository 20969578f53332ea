// The renderer: a pure function from (previous frame, next frame) to bytes.
#include "host/terminal/cp437.h"
#include "host/terminal/frame.h"

namespace pigmento::terminal {

namespace {

// A run of unchanged cells shorter than this is rewritten rather than
// jumped over: a cursor move costs about as many bytes.
constexpr int kMaxRewrittenGap = 4;

struct Pen {
  bool known = false;
  Rgb fg, bg;
};

class Writer {
 public:
  Writer(std::string& out, ColourDepth depth, int width) : out_(out), depth_(depth), width_(width) {}

  void move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    append_cursor_to(out_, row + 1, column + 1);
    row_ = row;
    column_ = column;
  }

  void put(const Cell& cell) {
    if (!pen_.known) {
      append_colours(out_, cell.fg, cell.bg, depth_);
    } else if (!(pen_.fg == cell.fg) && !(pen_.bg == cell.bg)) {
      append_colours(out_, cell.fg, cell.bg, depth_);
    } else if (!(pen_.fg == cell.fg)) {
      append_foreground(out_, cell.fg, depth_);
    } else if (!(pen_.bg == cell.bg)) {
      append_background(out_, cell.bg, depth_);
    }
    pen_ = {true, cell.fg, cell.bg};
    append_utf8(out_, cell.glyph);
    ++column_;
    // After the last column the terminal holds a pending wrap: where the
    // next character lands depends on the terminal. Position again.
    if (column_ >= width_) row_ = -1;
  }

  // Whether writing `cell` with the current pen costs no colour change.
  bool same_pen(const Cell& cell) const { return pen_.known && pen_.fg == cell.fg && pen_.bg == cell.bg; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  std::string& out_;
  ColourDepth depth_;
  int width_;
  int row_ = -1, column_ = -1;
  Pen pen_;
};

bool cell_changed(const Frame* previous, const Frame& next, int row, int column) {
  return previous == nullptr || !(previous->at(row, column) == next.at(row, column));
}

}  // namespace

std::string render_frame(const Frame* previous, const Frame& next, ColourDepth depth) {
  if (previous != nullptr && (previous->width != next.width || previous->height != next.height))
    previous = nullptr;

  std::string body;
  Writer writer(body, depth, next.width);
  for (int row = 0; row < next.height; ++row) {
    int column = 0;
    while (column < next.width) {
      if (!cell_changed(previous, next, row, column)) {
        ++column;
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

  std::string out = set_mode(DecMode::kSynchronizedOutput);
  bool was_visible = before == nullptr || before->visible;
  if (!body.empty() && was_visible) out += reset_mode(DecMode::kCursorVisible);
  out += body;
  if (after.visible) {
    if (!body.empty() || before == nullptr || before->row != after.row || before->column != after.column)
      append_cursor_to(out, after.row + 1, after.column + 1);
    if (before == nullptr || before->style != after.style || !before->visible) out += cursor_style(after.style);
    if (!body.empty() || !was_visible || before == nullptr || !before->visible) out += set_mode(DecMode::kCursorVisible);
  } else if (was_visible && body.empty()) {
    out += reset_mode(DecMode::kCursorVisible);
  }
  out += reset_mode(DecMode::kSynchronizedOutput);
  return out;
}

size_t changed_glyph_bytes(const Frame* previous, const Frame& next) {
  if (previous != nullptr && (previous->width != next.width || previous->height != next.height))
    previous = nullptr;
  size_t total = 0;
  std::string glyph;
  for (int row = 0; row < next.height; ++row)
    for (int column = 0; column < next.width; ++column)
      if (cell_changed(previous, next, row, column)) {
        glyph.clear();
        append_utf8(glyph, next.at(row, column).glyph);
        total += glyph.size();
      }
  return total;
}

}  // namespace pigmento::terminal
