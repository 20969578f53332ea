// The terminal host's view in a terminal shorter than the screen: a 50-row
// machine drawn on a pseudo-terminal of 24 or 30 rows, what it sends
// replayed in libvterm. The view follows the cursor, the wheel scrolls it,
// a click lands on the cell under the pointer, and the sign of its place
// covers no cell of the screen where there is a margin.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal/host.h"
#include "pc/emu/machine.h"
#include "pc/pc.h"
#include "virtual_terminal.h"

namespace pigmento::terminal {
namespace {

using testing::VirtualTerminal;

// A pseudo-terminal of the given size: the host writes to its slave side,
// the test reads what came on the master side and types there.
class Pty {
 public:
  Pty(int columns, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(columns);
    ws.ws_row = uint16_t(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) master_ = slave_ = -1;
    if (master_ < 0) return;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    termios raw{};  // as the session's take() leaves it: bytes as they come
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  bool open() const { return master_ >= 0; }
  int slave() const { return slave_; }
  // Everything the host has written so far (it writes before returning).
  std::string output() const {
    std::string out;
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, size_t(n));
    }
    return out;
  }
  // The terminal resized, as a window is: the new size, then SIGWINCH (to
  // this process, which the session's handler takes).
  void resize(int columns, int rows) const {
    winsize ws{};
    ws.ws_col = uint16_t(columns);
    ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    raise(SIGWINCH);
  }
  // Bytes as the terminal sends them for keys and the mouse.
  void type(const std::string& bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return;
    pollfd p{slave_, POLLIN, 0};
    poll(&p, 1, 1000);  // there for the host's next look
  }

 private:
  int master_ = -1, slave_ = -1;
};

struct Bound {
  explicit Bound(emu::Machine& m) { emu::bind_machine(&m); }
  ~Bound() { emu::bind_machine(nullptr); }
};

// A 50-row screen whose rows say their numbers: "R00" to "R49".
emu::MachineConfig numbered_screen() {
  emu::MachineConfig config;
  config.rows = 50;
  for (int row = 0; row < 50; ++row) {
    const std::string label = "R" + std::to_string(row / 10) + std::to_string(row % 10);
    for (int i = 0; i < 3; ++i) config.cells.push_back({i + 1, row + 1, 0x07, label[size_t(i)]});
  }
  return config;
}

void move_cursor(emu::Machine& machine, int row) {
  Bound bound(machine);
  pc::Regs r;
  r.ax = 0x0200;  // INT 10h AH=02h: set cursor position, page 0
  r.bx = 0;
  r.dx = uint16_t(row << 8 | 5);
  pc::interrupt(pc::Vector::Video, r);
}

// The screen row the terminal's row shows, from its label; -1: none.
int row_shown(const VirtualTerminal& vt, int row, int left) {
  const testing::ShownCell r = vt.cell(row, left);
  if (r.glyph != U'R') return -1;
  return int(vt.cell(row, left + 1).glyph - U'0') * 10 + int(vt.cell(row, left + 2).glyph - U'0');
}

class ViewPresenter : public ::testing::Test {
 protected:
  void start(int columns, int rows) {
    host_.reset();  // the last run's terminal given back before the next is taken
    session_.reset();
    pty_ = std::make_unique<Pty>(columns, rows);
    if (!pty_->open()) GTEST_SKIP() << "no pseudo-terminal";
    vt_ = std::make_unique<VirtualTerminal>(rows, columns);
    session_ = std::make_unique<TerminalSession>(pty_->slave(), pty_->slave());
    decoder_ = std::make_unique<InputDecoder>("xterm-256color");
    machine_ = std::make_unique<emu::Machine>(numbered_screen());
    host_ = std::make_unique<TerminalHost>(*machine_, *session_, *decoder_, ColourDepth::kTrueColour, true);
    session_->take();  // as the chart takes it: nothing is drawn on a terminal not taken
    vt_->feed(pty_->output());
    left_ = (columns - 80) / 2;
  }
  // The host draws; what it sent.
  std::string draw() {
    host_->vertical_retrace(*machine_);
    const std::string bytes = pty_->output();
    vt_->feed(bytes);
    return bytes;
  }
  // Input as the terminal sends it, taken by the host at the program's next
  // look at the mouse.
  void send(const std::string& bytes) {
    pty_->type(bytes);
    host_->pointer_read(*machine_);
  }

  std::unique_ptr<Pty> pty_;
  std::unique_ptr<VirtualTerminal> vt_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<InputDecoder> decoder_;
  std::unique_ptr<emu::Machine> machine_;
  std::unique_ptr<TerminalHost> host_;
  int left_ = 0;
};

TEST_F(ViewPresenter, TheViewFollowsTheCursorAndTheWheelScrollsIt) {
  for (const int rows : {24, 25}) {
    start(80, rows);
    draw();
    EXPECT_EQ(row_shown(*vt_, 0, 0), 0) << "the cursor on row 2: the top of the screen";
    EXPECT_EQ(row_shown(*vt_, rows - 1, 0), rows - 1);

    move_cursor(*machine_, 40);
    draw();
    const int top = row_shown(*vt_, 0, 0);
    EXPECT_EQ(top, 42 - rows + 1) << "the cursor's row and two below it in view";
    EXPECT_EQ(vt_->cursor_row(), 40 - top) << "the terminal's cursor on the cursor's cell";
    EXPECT_EQ(vt_->cursor_column(), 5);
    for (int row = 0; row < rows - 1; ++row) EXPECT_EQ(row_shown(*vt_, row, 0), top + row) << rows;

    send("\x1b[<64;10;5M\x1b[<64;10;5M");  // two notches up
    draw();
    EXPECT_EQ(row_shown(*vt_, 0, 0), top - 2 * View::kWheelRows);
    // A click at terminal row 5: the screen row under it now.
    send("\x1b[<0;11;6M");
    const emu::Machine::Pointer p = machine_->pointer();
    EXPECT_EQ(p.y, (top - 2 * View::kWheelRows + 5) * 8) << "the cell under the pointer in the view";
    EXPECT_EQ(p.x, 10 * 8);
    EXPECT_EQ(p.buttons, 1);
  }
}

TEST_F(ViewPresenter, TheScrollKeysAndAPressOnTheBarMoveTheView) {
  // 100 x 24: a margin of 10 columns, the bar in the terminal's last one.
  start(100, 24);
  draw();
  ASSERT_EQ(row_shown(*vt_, 0, left_), 0);
  struct Step {
    const char* bytes;  // as xterm sends them
    int top;            // the screen row then on the terminal's first row
    const char* what;
  } const kSteps[] = {
      {"\x1b[1;2B", 1, "Shift-Down: a row"},
      {"\x1b[6;2~", 23, "Shift-PgDn: a page, less two rows kept"},
      {"\x1b[1;2A", 22, "Shift-Up: a row"},
      {"\x1b[1;2F", 26, "Shift-End: the last rows"},
      {"\x1b[5;2~", 4, "Shift-PgUp: a page"},
      {"\x1b[1;2H", 0, "Shift-Home: the first rows"},
      {"\x1b[<0;100;24M\x1b[<0;100;24m", 26, "a press on the bar's last row: the end"},
      {"\x1b[<0;100;12M\x1b[<0;100;12m", 11, "on its middle: the middle rows"},
  };
  for (const Step& step : kSteps) {
    send(step.bytes);
    draw();
    EXPECT_EQ(row_shown(*vt_, 0, left_), step.top) << step.what;
  }
  EXPECT_EQ(machine_->pointer().buttons, 0) << "the bar is no cell of the screen: the program saw no press";
  send("\x1b[<0;99;12M");
  EXPECT_EQ(machine_->pointer().buttons, 1) << "the margin beside the bar is the nearest cell, as before";
}

TEST_F(ViewPresenter, AtEightyColumnsTheTitleSaysWhereTheViewIs) {
  // No cell of the screen is spent on the sign: every row shows the
  // screen's cells from the first column to the last.
  start(80, 24);
  const std::string first = draw();
  EXPECT_NE(first.find("\x1b[22;0t\x1b]2;pigmento: rows 1-24 of 50" + std::string(kScrollHint) + "\x1b\\"),
            std::string::npos)
      << "the terminal's own title kept on its stack, then the view's";
  send("\x1b[<65;1;1M");  // one notch down
  const std::string moved = draw();
  EXPECT_NE(moved.find("\x1b]2;pigmento: rows 4-27 of 50" + std::string(kScrollHint) + "\x1b\\"), std::string::npos);
  EXPECT_EQ(moved.find("\x1b[22;0t"), std::string::npos) << "kept once";
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(row_shown(*vt_, row, 0), 3 + row);
    EXPECT_EQ(vt_->cell(row, 79).glyph, U' ') << "the screen's last column, not a scroll bar";
  }
  EXPECT_EQ(draw().find("\x1b]2;"), std::string::npos) << "nothing new to say";
  // Resized: where there is a margin, or no view at all, the title goes
  // back; where the view is at 80 columns again, it comes again (the view
  // on the cursor's row again).
  struct Size {
    int columns, rows;
    const char* title;  // nullptr: the terminal's own
  } const kSizes[] = {{100, 30, nullptr}, {80, 25, "pigmento: rows 1-25 of 50"}, {60, 24, nullptr},
                      {80, 24, "pigmento: rows 1-24 of 50"}, {80, 50, nullptr}};
  for (const Size& s : kSizes) {
    pty_->resize(s.columns, s.rows);
    const std::string bytes = draw();
    if (s.title == nullptr) {
      EXPECT_NE(bytes.find("\x1b[23;0t"), std::string::npos) << s.columns << " x " << s.rows;
      EXPECT_EQ(bytes.find("\x1b]2;"), std::string::npos) << s.columns << " x " << s.rows;
    } else {
      EXPECT_NE(bytes.find("\x1b[22;0t\x1b]2;" + std::string(s.title) + kScrollHint + "\x1b\\"), std::string::npos)
          << s.columns << " x " << s.rows;
    }
  }
  session_->give_back();
  EXPECT_EQ(pty_->output().find("\x1b[23;0t"), std::string::npos) << "given back once";
}

TEST_F(ViewPresenter, WithoutATitleTheViewSaysNothing) {
  // The Linux console: no title, and no margin at 80 columns.
  pty_ = std::make_unique<Pty>(80, 25);
  if (!pty_->open()) GTEST_SKIP() << "no pseudo-terminal";
  vt_ = std::make_unique<VirtualTerminal>(25, 80);
  session_ = std::make_unique<TerminalSession>(pty_->slave(), pty_->slave());
  decoder_ = std::make_unique<InputDecoder>("linux");
  machine_ = std::make_unique<emu::Machine>(numbered_screen());
  host_ = std::make_unique<TerminalHost>(*machine_, *session_, *decoder_, ColourDepth::kTrueColour, false);
  session_->take();
  const std::string bytes = draw();
  EXPECT_EQ(bytes.find("\x1b]2;"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[22;0t"), std::string::npos);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(row_shown(*vt_, row, 0), row);
  session_->give_back();
  EXPECT_EQ(pty_->output().find("\x1b[23;0t"), std::string::npos);
}

TEST_F(ViewPresenter, AWiderTerminalHasTheScrollBarInTheMargin) {
  start(100, 30);
  draw();
  // The screen: columns 10-89; the bar in column 99, the margin's last.
  EXPECT_EQ(row_shown(*vt_, 0, 10), 0);
  EXPECT_EQ(vt_->cell(0, 99).glyph, U'\u2588') << "the thumb at the top";
  EXPECT_EQ(vt_->cell(29, 99).glyph, U'\u2502') << "the track below";
  for (int row = 0; row < 30; ++row) EXPECT_EQ(row_shown(*vt_, row, 10), row) << "every screen cell shown";
  send("\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M");
  draw();
  EXPECT_EQ(row_shown(*vt_, 0, 10), 20) << "as far as the last row";
  EXPECT_EQ(vt_->cell(29, 99).glyph, U'\u2588') << "the thumb at the bottom";
  EXPECT_EQ(vt_->cell(0, 99).glyph, U'\u2502');
}

// Rows in view that change picture after picture, some every time and
// some every second or third time, each back and forth between blanks and
// letters (an animation in view): each terminal row shows its screen row
// as it is now, whichever frame last drew it.
TEST_F(ViewPresenter, RowsThatChangeFrameAfterFrameShowWhatTheScreenHolds) {
  for (const int columns : {80, 100}) {
    start(columns, 24);
    draw();
    std::vector<std::string> shown(50, std::string(4, ' '));  // screen columns 40-43 of each row
    for (int i = 0; i < 12; ++i) {
      for (const int row : {2 + i % 3, 10, i % 2 == 0 ? 12 : 13 + i % 3, 16 + (i / 2) % 2}) {
        Bound bound(*machine_);
        std::string& cells = shown[size_t(row)];
        cells = cells[0] == ' ' ? std::string("ab") + char('a' + i) + "d" : std::string(4, ' ');
        for (int k = 0; k < 4; ++k) pc::poke(0xB800, uint16_t(row * 160 + (40 + k) * 2), uint8_t(cells[size_t(k)]));
      }
      draw();
      for (int line = 0; line < 24; ++line) {
        const int row = row_shown(*vt_, line, left_);
        ASSERT_GE(row, 0) << "line " << line << " at " << columns << " columns";
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(vt_->cell(line, left_ + 40 + k).glyph, char32_t(shown[size_t(row)][size_t(k)]))
              << "screen row " << row << " after frame " << i << " at " << columns << " columns";
      }
      if (columns > 80) {
        EXPECT_EQ(vt_->cell(0, columns - 1).glyph, U'\u2588') << "the bar stays";
      }
    }
  }
}

TEST_F(ViewPresenter, ATallTerminalShowsTheWholeScreenAsBefore) {
  start(80, 50);
  draw();
  for (int row = 0; row < 50; ++row) EXPECT_EQ(row_shown(*vt_, row, 0), row);
  send("\x1b[<65;1;1M");
  draw();
  EXPECT_EQ(row_shown(*vt_, 0, 0), 0) << "nothing to scroll";
}

}  // namespace
}  // namespace pigmento::terminal
