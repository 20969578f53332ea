// What the terminal shows: a plain grid of cells in true colour and a cursor.
// The renderer turns two of these into the bytes that take the terminal from
// one to the other. A frame is bounded whatever size the terminal reports
// (a SIGWINCH may say 65535 x 65535): past kMaxFrameColumns x kMaxFrameRows
// it covers the middle of the terminal, where the screen is, and the rest
// of the terminal is cleared in one colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

struct Cell {
  char32_t glyph = U' ';
  Rgb fg, bg;
  // Which of the terminal's 16 ANSI colours shows fg and bg, where the
  // terminal has only those; -1: the nearest of the VGA's.
  int8_t fg_ansi = -1, bg_ansi = -1;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  bool visible = false;
  int row = 0, column = 0;  // 0-based terminal cell
  CursorStyle style = CursorStyle::kBlinkingUnderline;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The largest frame: the 80 x 50 screen with a margin five times its width
// and twice its height on each side, more than any real terminal window
// shows in full.
inline constexpr int kMaxFrameColumns = 880, kMaxFrameRows = 250;

struct Frame {
  int width = 0, height = 0;  // cells
  std::vector<Cell> cells;    // row by row
  CursorState cursor;         // in the frame's cells
  // Where the frame's first cell is on the terminal (0-based), and the
  // colour of the terminal around it; none: the frame is the terminal.
  int top = 0, left = 0;
  std::optional<Rgb> outside;

  Frame() = default;
  Frame(int w, int h) : width(w), height(h), cells(size_t(w) * size_t(h)) {}
  Cell& at(int row, int column) { return cells[size_t(row) * size_t(width) + size_t(column)]; }
  const Cell& at(int row, int column) const {
    return cells[size_t(row) * size_t(width) + size_t(column)];
  }
};

// The frame for a terminal of the given size, its cells blank: the terminal
// itself up to kMaxFrameColumns x kMaxFrameRows; past that its middle, the
// frame's size of the terminal's parity so that the middle of one is the
// middle of the other, and `outside` set (black until the caller says).
Frame frame_for_terminal(int terminal_columns, int terminal_rows);

// The bytes that turn a terminal showing `previous` into one showing `next`,
// inside one synchronized update. Without a previous frame (or after a
// resize) every cell is drawn, and a terminal larger than the frame is
// cleared in the outside colour first. Nothing to change: an empty string.
// Only changed cells are sent; the renderer keeps no state of its own.
std::string render_frame(const Frame* previous, const Frame& next, ColourDepth depth);
// The same bytes, where the caller knows that rows not set in `changed_rows`
// (one flag per row) are alike in both frames: those are not compared.
std::string render_frame(const Frame& previous, const Frame& next, ColourDepth depth,
                         const std::vector<bool>& changed_rows);

// What sending each run of changed cells costs when done plainly: a cursor
// move to the run, the colours of its first cell and of each cell whose
// colours differ from its left neighbour, the glyphs. The renderer must do
// no worse than this, and does better where a scroll moves the screen.
size_t minimal_update_bytes(const Frame* previous, const Frame& next, ColourDepth depth);

// The least a terminal must be sent for the cells that differ: their glyphs'
// UTF-8 bytes. Benchmarks compare render_frame's output with this.
size_t changed_glyph_bytes(const Frame* previous, const Frame& next);

}  // namespace pigmento::terminal
