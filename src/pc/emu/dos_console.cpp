/*
 * Turns each byte a program sends to the DOS console into video BIOS calls. A redirected console
 * drops the byte here, a plain one passes it on to the BIOS teletype, and an ANSI one runs it
 * through a small state machine that gathers an escape sequence until its final byte, then acts on
 * it or shows its bytes as glyphs. The parser's state lasts between calls, so a sequence may
 * arrive split over several writes. The cursor is read back from the BIOS whenever it is needed,
 * while colour and wrapping are the console's own.
 */
#include "pc/emu/dos_console.h"

#include "pc/emu/board.h"

namespace emu {

namespace {

constexpr uint8_t Bell = 0x07, Backspace = 0x08, Tab = 0x09, LineFeed = 0x0A, CarriageReturn = 0x0D,
                  Escape = 0x1B;
// Counts the ESC and '[' too; the 41st byte without a final one gives the sequence up and shows
// it.
constexpr size_t LongestSequence = 40;
constexpr uint8_t WrapMode = 7;  // "ESC [ = 7 h": wrap at the end of a line

struct Cursor {
  int column, row;
};

uint8_t active_page(Board& board) { return board.bda().active_page; }

Cursor cursor(Board& board) {
  pc::Regs r;
  r.ax = 0x0300;
  r.set_bh(active_page(board));
  board.video(r);
  return Cursor{r.dl(), r.dh()};
}

void place(Board& board, int column, int row) {
  pc::Regs r;
  r.ax = 0x0200;
  r.set_bh(active_page(board));
  r.set_dh(uint8_t(row));
  r.set_dl(uint8_t(column));
  board.video(r);
}

// Characters and attribute at the cursor, the cursor left where it was.
void put(Board& board, uint8_t ch, uint8_t attribute, int count) {
  // The count goes into 16 bits, so without this check -1 would ask for 65535 cells.
  if (count <= 0) return;
  pc::Regs r;
  r.ax = uint16_t(0x0900 | ch);
  r.set_bh(active_page(board));
  r.set_bl(attribute);
  r.cx = uint16_t(count);
  board.video(r);
}

// Moves full-width rows top to bottom up by one; the attribute colours the row that opens at the
// bottom.
void scroll_up(Board& board, uint8_t attribute, int top, int bottom) {
  pc::Regs r;
  r.ax = 0x0601;
  r.set_bh(attribute);
  r.set_ch(uint8_t(top));
  r.set_cl(0);
  r.set_dh(uint8_t(bottom));
  r.set_dl(uint8_t(board.columns() - 1));
  board.video(r);
}

void teletype(Board& board, uint8_t byte) {
  pc::Regs r;
  r.ax = uint16_t(0x0E00 | byte);
  r.set_bh(active_page(board));
  board.video(r);
}

// A parameter left out is stored as -1 or lies beyond the list, and both give the fallback; an
// explicit 0 is returned as 0.
int param(const std::vector<int>& params, size_t i, int fallback) {
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

}  // namespace

void DosConsole::write(Board& board, uint8_t byte) {
  switch (kind_) {
    case Kind::Redirected: return;
    case Kind::Plain: return plain(board, byte);
    case Kind::Ansi: break;
  }
  switch (parse_) {
    case Parse::Text:
      if (byte == Escape) {
        parse_ = Parse::Escape;
        pending_.assign(1, char(byte));
        return;
      }
      return ansi_text(board, byte);
    case Parse::Escape:
      if (byte == '[') {
        parse_ = Parse::Sequence;
        pending_ += char(byte);
        params_.clear();
        private_mode_ = false;
        return;
      }
      // ESC shows as a glyph and the parser is back in Text, so the byte is then handled afresh:
      // in ESC ESC '[' the second ESC still opens a sequence.
      show_pending(board);
      return write(board, byte);
    case Parse::Sequence: {
      pending_ += char(byte);
      if (byte >= '0' && byte <= '9') {
        // -1 marks a parameter without digits yet: "ESC [ ; 5 H" gives {-1, 5}, row by default and
        // column 5.
        if (params_.empty()) params_.push_back(-1);
        int& p = params_.back();
        p = (p < 0 ? 0 : p) * 10 + (byte - '0');
        // Keeps a long run of digits from overflowing the int.
        if (p > 9999) p = 9999;
      } else if (byte == ';') {
        if (params_.empty()) params_.push_back(-1);
        params_.push_back(-1);
      } else if ((byte == '=' || byte == '?') && pending_.size() == 3) {
        private_mode_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        parse_ = Parse::Text;
        // The pending bytes must outlast this call, since a refused sequence is shown from them.
        if (!ansi_execute(board, byte)) show_pending(board);
        pending_.clear();
        return;
      } else {
        show_pending(board);  // not a sequence the driver knows: its bytes show
        return;
      }
      if (pending_.size() > LongestSequence) show_pending(board);
      return;
    }
  }
}

void DosConsole::show_pending(Board& board) {
  const std::string bytes = pending_;
  pending_.clear();
  parse_ = Parse::Text;
  // Drawn as glyphs, not through ansi_text: a CR or ESC that broke a sequence shows its picture
  // and neither moves the cursor nor starts a new sequence.
  for (char c : bytes) ansi_glyph(board, uint8_t(c));
}

void DosConsole::ansi_text(Board& board, uint8_t byte) {
  switch (byte) {
    case CarriageReturn: {
      const Cursor c = cursor(board);
      return place(board, 0, c.row);
    }
    case LineFeed: return ansi_line_feed(board);
    case Backspace: {
      const Cursor c = cursor(board);
      if (c.column > 0) place(board, c.column - 1, c.row);
      return;
    }
    case Bell: return teletype(board, Bell);
    case Tab: {
      // DOS expands tabs on the console to the next multiple of 8 columns.
      do ansi_glyph(board, ' ');
      while (cursor(board).column % 8 != 0);
      return;
    }
    default: return ansi_glyph(board, byte);
  }
}

// Keeps the column; on the last row the screen scrolls and the cursor stays put.
void DosConsole::ansi_line_feed(Board& board) {
  const Cursor c = cursor(board);
  if (c.row + 1 < board.rows()) return place(board, c.column, c.row + 1);
  scroll_up(board, attribute_, 0, board.rows() - 1);
}

void DosConsole::ansi_glyph(Board& board, uint8_t byte) {
  const Cursor c = cursor(board);
  put(board, byte, attribute_, 1);
  // The BIOS write leaves the cursor alone, so it is moved here. After the last column it wraps at
  // once, scrolling if need be; with wrapping off it stays there and the next glyph overwrites
  // this one.
  if (c.column + 1 < board.columns()) return place(board, c.column + 1, c.row);
  if (!wrap_) return;
  place(board, 0, c.row);
  ansi_line_feed(board);
}

// False means not understood, and the caller then shows the bytes; a sequence that is accepted but
// changes nothing still returns true, so that it stays invisible.
bool DosConsole::ansi_execute(Board& board, uint8_t final) {
  const Cursor c = cursor(board);
  const int last_column = board.columns() - 1, last_row = board.rows() - 1;
  // A count of 0 moves by 1, as a missing one does.
  auto count = [this] { return param(params_, 0, 1) == 0 ? 1 : param(params_, 0, 1); };
  auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  if (private_mode_ && final != uint8_t(AnsiCommand::SetMode) && final != uint8_t(AnsiCommand::ResetMode))
    return false;
  switch (AnsiCommand(final)) {
    case AnsiCommand::CursorUp: place(board, c.column, clamp(c.row - count(), 0, last_row)); return true;
    case AnsiCommand::CursorDown: place(board, c.column, clamp(c.row + count(), 0, last_row)); return true;
    case AnsiCommand::CursorForward:
      place(board, clamp(c.column + count(), 0, last_column), c.row);
      return true;
    case AnsiCommand::CursorBack: place(board, clamp(c.column - count(), 0, last_column), c.row); return true;
    case AnsiCommand::CursorPosition:
    case AnsiCommand::CursorPositionAlt: {
      const int row = param(params_, 0, 1), column = param(params_, 1, 1);
      // Parameters count from 1 and the BIOS from 0; the clamp also takes an explicit 0, which
      // becomes -1, to the edge.
      place(board, clamp(column - 1, 0, last_column), clamp(row - 1, 0, last_row));
      return true;
    }
    case AnsiCommand::EraseDisplay: {
      const int how = param(params_, 0, 0);
      if (how == 2) {
        // The whole screen in the driver's attribute, the cursor home.
        pc::Regs r;
        r.ax = 0x0600;
        r.set_bh(attribute_);
        r.cx = 0;
        r.set_dh(uint8_t(last_row));
        r.set_dl(uint8_t(last_column));
        board.video(r);
        place(board, 0, 0);
      } else if (how == 0) {
        // Counts the rows below plus the rest of this one: at row 23, column 10 of 80 x 25 that is
        // 80 + 70 = 150 cells.
        put(board, ' ', attribute_, (last_row - c.row) * board.columns() + board.columns() - c.column);
      } else if (how == 1) {
        place(board, 0, 0);
        // The + 1 includes the cursor's own cell.
        put(board, ' ', attribute_, c.row * board.columns() + c.column + 1);
        place(board, c.column, c.row);
      } else {
        return false;
      }
      return true;
    }
    case AnsiCommand::EraseLine: {
      const int how = param(params_, 0, 0);
      if (how == 0) {
        put(board, ' ', attribute_, board.columns() - c.column);
      } else if (how == 1 || how == 2) {
        place(board, 0, c.row);
        put(board, ' ', attribute_, how == 1 ? c.column + 1 : board.columns());
        place(board, c.column, c.row);
      } else {
        return false;
      }
      return true;
    }
    case AnsiCommand::SelectGraphicRendition: sgr(); return true;
    case AnsiCommand::SetMode:
    case AnsiCommand::ResetMode:
      if (param(params_, 0, -1) == WrapMode) wrap_ = final == uint8_t(AnsiCommand::SetMode);
      return true;
    case AnsiCommand::DeviceStatus: return true;  // the report would go to standard input
    case AnsiCommand::SaveCursor:
      saved_column_ = uint8_t(c.column);
      saved_row_ = uint8_t(c.row);
      return true;
    case AnsiCommand::RestoreCursor:
      // Clamped because the screen may have fewer rows or columns now than at the save; with
      // nothing saved this goes home.
      place(board, clamp(saved_column_, 0, last_column), clamp(saved_row_, 0, last_row));
      return true;
  }
  return false;
}

void DosConsole::sgr() {
  // "ESC [ m" without parameters is a reset.
  if (params_.empty()) params_.push_back(0);
  // Applied in order, each to the result of the last: "0;1;33" goes 07h, 0Fh, 0Eh.
  for (int p : params_) {
    const int n = p < 0 ? 0 : p;
    if (n == int(Sgr::Reset)) {
      attribute_ = 0x07;
    } else if (n == int(Sgr::Bold)) {
      attribute_ |= 0x08;
    } else if (n == int(Sgr::Blink)) {
      attribute_ |= 0x80;
    } else if (n == int(Sgr::Reverse)) {
      // Swaps the two colours but leaves the blink and intensity bits in place: 1Eh becomes 69h.
      attribute_ = uint8_t((attribute_ & 0x88) | ((attribute_ & 0x70) >> 4) | ((attribute_ & 0x07) << 4));
    } else if (n == int(Sgr::Concealed)) {
      // Text takes the background's colour and loses its intensity bit: 1Eh becomes 11h.
      attribute_ = uint8_t((attribute_ & 0xF0) | ((attribute_ >> 4) & 0x07));
    } else if (n >= int(Sgr::ForegroundFirst) && n <= int(Sgr::ForegroundLast)) {
      attribute_ = uint8_t((attribute_ & 0xF8) | SgrColourOrder[n - int(Sgr::ForegroundFirst)]);
    } else if (n >= int(Sgr::BackgroundFirst) && n <= int(Sgr::BackgroundLast)) {
      attribute_ = uint8_t((attribute_ & 0x8F) | SgrColourOrder[n - int(Sgr::BackgroundFirst)] << 4);
    }
    // Other renditions (underline on a colour screen, ...) change nothing.
  }
}

void DosConsole::plain(Board& board, uint8_t byte) {
  if (byte == Tab) {
    // Writes at least one space, so a tab at column 8 goes on to 16.
    do teletype(board, ' ');
    while (cursor(board).column % 8 != 0);
    return;
  }
  teletype(board, byte);
}

}  // namespace emu
