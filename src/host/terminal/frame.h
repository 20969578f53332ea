// What the terminal shows: a plain grid of cells in true colour and a cursor.
// The renderer turns two of these into the bytes that take the terminal from
// one to the other.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/escapes.h"

namespace pigmento::terminal {

struct Cell {
  char32_t glyph = U' ';
  Rgb fg, bg;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  bool visible = false;
  int row = 0, column = 0;  // 0-based terminal cell
  CursorStyle style = CursorStyle::kBlinkingUnderline;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

struct Frame {
  int width = 0, height = 0;  // terminal cells
  std::vector<Cell> cells;    // row by row
  CursorState cursor;

  Frame() = default;
  Frame(int w, int h) : width(w), height(h), cells(size_t(w) * size_t(h)) {}
  Cell& at(int row, int column) { return cells[size_t(row) * size_t(width) + size_t(column)]; }
  const Cell& at(int row, int column) const {
    return cells[size_t(row) * size_t(width) + size_t(column)];
  }
};

// The bytes that turn a terminal showing `previous` into one showing `next`,
// inside one synchronized update. Without a previous frame (or after a
// resize) every cell is drawn. Nothing to change: an empty string. Only
// changed cells are sent; the renderer keeps no state of its own.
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
