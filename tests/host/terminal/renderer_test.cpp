// The renderer and the screen model against a terminal in memory: what the
// bytes draw must be what the emulated monitor shows, whether a frame is
// drawn whole or as an update of the one before.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/terminal/frame.h"
#include "host/terminal/screen.h"
#include "virtual_terminal.h"

namespace pigmento::terminal {
namespace {

using testing::VirtualTerminal;

// A PC screen in plain memory, filled from a seeded generator.
struct FakeScreen {
  // 32768 bytes hold 16384 cells, each a character byte followed by its attribute byte. Offsets
  // into it are masked with 7FFFh, so a cell past the end wraps to the start.
  std::vector<uint8_t> text = std::vector<uint8_t>(32768);
  // An attribute's colour number picks a register, and the register's value picks the DAC entry:
  // colour 6 goes through register 6 to entry 20, which is bytes 60 to 62 of dac.
  uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  front::MonitorSource source;

  // The generator is taken by reference and moves on, so a second screen from the same generator
  // differs from the first, while a fixed seed gives the same screens in each run.
  explicit FakeScreen(std::mt19937& rng) {
    for (auto& b : text) b = uint8_t(rng());
    // DAC components have 6 bits, 0 to 63; the model widens them to 8 bits when it builds a frame.
    for (auto& v : dac) v = uint8_t(rng() % 64);
    source.rows = 50;
    source.char_height = 8;
    source.cursor_start = 0x06;
    source.cursor_end = 0x07;
    link();
  }
  // The source holds bare pointers into this object. A copied FakeScreen would still point at the
  // text, palette and DAC of the one it was copied from until link() runs on the copy.
  void link() {
    source.text_memory = text.data();
    source.palette = palette;
    source.dac = dac.data();
  }
};

// Compares the terminal with the frame cell by cell, in the form the colour depth gives a colour,
// then compares the cursor. The frame must be as high as the terminal. A failed ASSERT leaves just
// this helper, so callers that loop look at HasFailure() themselves.
void expect_shows(const VirtualTerminal& vt, const Frame& frame, ColourDepth depth, const char* what) {
  ASSERT_EQ(vt.rows(), frame.height);
  int wrong = 0;
  for (int r = 0; r < frame.height; ++r) {
    for (int c = 0; c < frame.width; ++c) {
      const Cell& want = frame.at(r, c);
      auto got = vt.cell(r, c);
      bool same = got.glyph == want.glyph;
      if (sixteen_colours(depth)) {
        // The cell's ANSI colours; on the console bright by bold and blink.
        const bool console = depth == ColourDepth::kConsole16;
        // The console has eight colour indexes and adds 8 through an attribute: foreground 12
        // arrives as index 4 with bold, background 9 as index 1 with blink. In the other 16-colour
        // depth the index itself must be 12 or 9, and bold and blink must both be off.
        const int fg = got.fg[0] + (console && got.bold ? 8 : 0), bg = got.bg[0] + (console && got.blink ? 8 : 0);
        same = same && got.fg_indexed && got.bg_indexed && fg == want.fg_ansi && bg == want.bg_ansi &&
               (console || (!got.bold && !got.blink));
      } else if (depth == ColourDepth::kTrueColour) {
        // An indexed colour fails here even if it would look alike, since a terminal's theme can
        // change what an index shows.
        same = same && !got.fg_indexed && !got.bg_indexed && got.fg[0] == want.fg.r && got.fg[1] == want.fg.g &&
               got.fg[2] == want.fg.b && got.bg[0] == want.bg.r && got.bg[1] == want.bg.g && got.bg[2] == want.bg.b;
      } else {
        // For an indexed colour the first component is the index, so that one number is compared
        // with the nearest palette entry.
        same = same && got.fg_indexed && got.bg_indexed && got.fg[0] == nearest_256(want.fg) &&
               got.bg[0] == nearest_256(want.bg);
      }
      // The count rises for each differing cell but just the first three are reported, so a wholly
      // wrong screen does not flood the log.
      if (!same && ++wrong <= 3)
        ADD_FAILURE() << what << ": cell row " << r << " column " << c << " shows U+" << std::hex
                      << uint32_t(got.glyph) << " where the screen has U+" << uint32_t(want.glyph);
    }
  }
  EXPECT_EQ(wrong, 0) << what << ": cells that differ";
  EXPECT_EQ(vt.cursor_visible(), frame.cursor.visible) << what << ": cursor visibility";
  // A hidden cursor may be left anywhere, so its place and shape count only while it is shown.
  if (frame.cursor.visible) {
    EXPECT_EQ(vt.cursor_row(), frame.cursor.row) << what;
    EXPECT_EQ(vt.cursor_column(), frame.cursor.column) << what;
    EXPECT_EQ(vt.cursor_shape(), frame.cursor.style == CursorStyle::kBlinkingBlock ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                                                     : VTERM_PROP_CURSORSHAPE_UNDERLINE)
        << what;
  }
}

// One random change of the kind the program makes: a few cells, a run of a
// row, a scroll by start address, a palette register, the blink switch, the
// cursor, the border.
void mutate(FakeScreen& s, std::mt19937& rng) {
  // Two of the eight cases change single bytes, which makes scattered text changes twice as likely
  // as each other kind.
  switch (rng() % 8) {
    case 0:
    case 1:
      // The loop runs down to 0 inclusive, so it writes 1 to 6 bytes. They fall in the 8000 bytes
      // on display (80 x 50 cells of 2 bytes), on characters and attributes alike.
      for (int n = int(rng() % 6); n >= 0; --n) s.text[(s.source.start_address * 2 + rng() % 8000) & 0x7FFF] = uint8_t(rng());
      break;
    case 2: {
      // The run may be empty, and it stops at column 80: from column 70 with length 29, ten cells
      // are written.
      int row = int(rng() % 50), from = int(rng() % 80), len = int(rng() % 30);
      uint8_t attr = uint8_t(rng());
      for (int c = from; c < from + len && c < 80; ++c) {
        size_t at = size_t((s.source.start_address + row * 80 + c) * 2) & 0x7FFF;
        s.text[at] = uint8_t('A' + rng() % 26);
        s.text[at + 1] = attr;
      }
      break;
    }
    // Moves the display 1 to 3 rows down. 4000 is 50 rows of 80, so the wrap keeps the address on
    // a row boundary: 3920 + 160 gives 4080, which becomes 80.
    case 3: s.source.start_address = uint16_t((s.source.start_address + 80 * (1 + rng() % 3)) % 4000); break;
    case 4: s.palette[rng() % 16] = uint8_t(rng() % 64); break;
    case 5: s.source.blink = !s.source.blink; break;
    case 6: {
      // Any of the 16384 cells may be chosen while 4000 are on display, so the cursor often lies
      // off the screen and the hidden case is covered too.
      s.source.cursor_location = uint16_t(rng() % 16384);
      const uint16_t shape = (rng() % 3 == 0) ? 0x2000 : (rng() % 2 ? 0x0007 : 0x0607);
      s.source.cursor_start = uint8_t(shape >> 8);
      s.source.cursor_end = uint8_t(shape);
      break;
    }
    // An 80 x 50 frame has no margin to show this in, so such a change may leave the frame as it
    // was; in a larger frame it recolours the margin.
    case 7: s.source.border = uint8_t(rng() % 64); break;
  }
}

// Twenty different screens are drawn from nothing. The remainders by 2 and by 3 pair both settings
// of the blink switch with both blink phases, and 84 x 52 leaves a margin of two columns and one
// row on each side.
TEST(Renderer, FullRedrawShowsTheScreenInItsTrueColours) {
  std::mt19937 rng(1);
  for (int seed = 0; seed < 20; ++seed) {
    FakeScreen s(rng);
    s.source.blink = seed % 2 == 0;
    Frame frame = build_frame(s.source, 84, 52, seed % 3 != 0);
    VirtualTerminal vt(52, 84);
    vt.feed(render_frame(nullptr, frame, ColourDepth::kTrueColour));
    expect_shows(vt, frame, ColourDepth::kTrueColour, "full redraw");
  }
}

// One terminal gets a full frame once and then 400 updates, so a cell that any update misses stays
// wrong until a check sees it. A fresh terminal drawn whole from the same frame tells a fault in
// the update from one in drawing as such.
TEST(Renderer, UpdatesGiveTheSameScreenAsAFullRedraw) {
  for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16, ColourDepth::kConsole16}) {
    SCOPED_TRACE(int(depth));
    std::mt19937 rng(7);
    FakeScreen s(rng);
    VirtualTerminal updated(50, 80);
    Frame previous = build_frame(s.source, 80, 50, true);
    updated.feed(render_frame(nullptr, previous, depth));
    for (int step = 0; step < 400; ++step) {
      mutate(s, rng);
      // The blink phase turns every 16 steps: visible for steps 0 to 15, dark for 16 to 31, so
      // updates must also cope with characters that vanish and return.
      Frame next = build_frame(s.source, 80, 50, (step / 16) % 2 == 0);
      updated.feed(render_frame(&previous, next, depth));
      // Checking each step would be slow; 399 is named because the last multiple of 25 is 375.
      if (step % 25 == 0 || step == 399) {
        VirtualTerminal whole(50, 80);
        whole.feed(render_frame(nullptr, next, depth));
        expect_shows(whole, next, depth, "full redraw");
        expect_shows(updated, next, depth, "update");
        if (::testing::Test::HasFailure()) return;
      }
      // The next update is worked out against this frame, so it must be what the terminal shows
      // now.
      previous = next;
    }
    expect_shows(updated, previous, depth, "after all updates");
  }
}

// The terminal host builds a frame again only where the screen's inputs
// changed: over random changes of every kind (and blink phases and pointer
// moves), that frame must be the one built whole, and its update with the
// changed rows as hint must draw the same screen.
TEST(Renderer, AFrameUpdatedWhereItChangedIsTheFrameBuiltWhole) {
  for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256}) {
    std::mt19937 rng(9);
    FakeScreen s(rng);
    bool phase = true;
    // The inputs and the frame are taken from the same state and must stay a pair: the later
    // comparison of inputs decides which cells of this frame are out of date.
    ScreenInputs inputs = screen_inputs(s.source, 100, 60, phase);
    Frame shown = build_frame(s.source, 100, 60, phase);
    VirtualTerminal vt(60, 100);
    vt.feed(render_frame(nullptr, shown, depth));
    std::vector<int> cells;
    std::vector<bool> rows;
    int updated = 0;
    for (int step = 0; step < 400; ++step) {
      mutate(s, rng);
      if (step % 7 == 0) phase = !phase;
      if (step % 5 == 0) {
        // Columns run from -1 to 79 and rows from -1 to 49; -1 means no pointer, so it also comes
        // and goes.
        s.source.pointer_column = int(rng() % 81) - 1;
        s.source.pointer_row = int(rng() % 51) - 1;
      }
      ScreenInputs next_inputs = screen_inputs(s.source, 100, 60, phase);
      const Frame whole = build_frame(s.source, 100, 60, phase);
      // True means the change can be told as a list of cells, which the partial update then uses.
      // Otherwise the frame built whole is drawn without a hint.
      if (changed_cells(inputs, next_inputs, &cells)) {
        // Starts from the frame on show because update_frame is given just the changed cells; the
        // others must already hold their values.
        Frame next = shown;
        update_frame(s.source, phase, cells, next, &rows);
        ASSERT_EQ(next.cells, whole.cells) << "step " << step;
        ASSERT_EQ(next.cursor, whole.cursor) << "step " << step;
        const std::string bytes = render_frame(shown, next, depth, rows);
        // The row hint may save work but must not alter the output, so both calls have to give the
        // same bytes.
        ASSERT_EQ(bytes, render_frame(&shown, next, depth)) << "the hint changes no byte; step " << step;
        vt.feed(bytes);
        ++updated;
      } else {
        vt.feed(render_frame(&shown, whole, depth));
      }
      // Equal to the updated frame where that branch ran, so one assignment serves both branches.
      shown = whole;
      inputs = std::move(next_inputs);
      if (step % 50 == 0) expect_shows(vt, shown, depth, "updated where it changed");
      if (::testing::Test::HasFailure()) return;
    }
    expect_shows(vt, shown, depth, "after all updates");
    // Guards the test itself: if nearly every step took the whole-frame branch, the comparisons
    // above would pass without proving much.
    EXPECT_GT(updated, 100) << "most changes touch cells only";
  }
}

// Both frames come from the same unchanged source. The result must be wholly empty, without even
// the marks that open and close a synchronized update.
TEST(Renderer, AnUnchangedFrameSendsNothing) {
  std::mt19937 rng(3);
  FakeScreen s(rng);
  Frame a = build_frame(s.source, 80, 50, true);
  Frame b = build_frame(s.source, 80, 50, true);
  EXPECT_EQ(render_frame(&a, b, ColourDepth::kTrueColour), "");
}

TEST(Renderer, AnUpdateIsOneSynchronizedWriteOfTheChangedCellsOnly) {
  std::mt19937 rng(4);
  FakeScreen s(rng);
  Frame a = build_frame(s.source, 80, 50, true);
  size_t at = size_t((10 * 80 + 20) * 2);
  // The fill is random, so the byte might already be Q; choosing R then makes sure that the cell
  // really changes.
  s.text[at] = s.text[at] == 'Q' ? 'R' : 'Q';
  Frame b = build_frame(s.source, 80, 50, true);
  std::string bytes = render_frame(&a, b, ColourDepth::kTrueColour);
  const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
  // Must come before the substr calls: with a shorter string the subtraction below would wrap
  // round to a huge position.
  ASSERT_GE(bytes.size(), begin.size() + end.size());
  EXPECT_EQ(bytes.substr(0, begin.size()), begin);
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  // The search starts at 1 to pass over the opening mark at 0; a second one would mean that the
  // update was split.
  EXPECT_EQ(bytes.find(begin, 1), std::string::npos);
  // One cell: a move, the colours, the glyph and the cursor put back.
  EXPECT_LT(bytes.size(), 90u) << "a one-cell change should not redraw more";
  // Q and R each take one byte in UTF-8.
  EXPECT_EQ(changed_glyph_bytes(&a, b), 1u);
}

TEST(Renderer, AScrollByStartAddressLetsTheTerminalMoveTheRows) {
  // Positive counts move the text up, -2 moves it down.
  for (int rows : {1, 3, -2}) {
    std::mt19937 rng(6);
    FakeScreen s(rng);
    // Ten rows into text memory, so that the step of -2 still gives a valid address: 80 * 8 = 640.
    s.source.start_address = 80 * 10;
    // 90 x 54 leaves a margin of five columns and two rows on each side. Moving whole terminal
    // rows moves the margin as well, so the update must still leave it right.
    Frame before = build_frame(s.source, 90, 54, true);
    s.source.start_address = uint16_t(80 * (10 + rows));
    Frame after = build_frame(s.source, 90, 54, true);
    VirtualTerminal vt(54, 90);
    vt.feed(render_frame(nullptr, before, ColourDepth::kTrueColour));
    std::string update = render_frame(&before, after, ColourDepth::kTrueColour);
    vt.feed(update);
    expect_shows(vt, after, ColourDepth::kTrueColour, "after the scroll");
    // From the top: delete lines (up) or insert them (down), which the
    // Linux console knows too (it has no SU or SD).
    EXPECT_NE(update.find("\x1b[H\x1b[" + std::to_string(rows > 0 ? rows : -rows) + (rows > 0 ? "M" : "L")),
              std::string::npos)
        << "scrolled by " << rows;
    EXPECT_LT(update.size(), minimal_update_bytes(&before, after, ColourDepth::kTrueColour) / 4)
        << "only the rows that came in are drawn";
  }
}

TEST(Renderer, AResizeRedrawsEverything) {
  std::mt19937 rng(5);
  FakeScreen s(rng);
  Frame small = build_frame(s.source, 80, 50, true);
  Frame large = build_frame(s.source, 100, 60, true);
  // The terminal starts blank and never gets the small frame, so any cell the renderer took as
  // already drawn would show up as a difference.
  VirtualTerminal vt(60, 100);
  vt.feed(render_frame(&small, large, ColourDepth::kTrueColour));
  expect_shows(vt, large, ColourDepth::kTrueColour, "after resize");
}

// The screen model: what the monitor of a VGA shows for given registers.
class ScreenModel : public ::testing::Test {
 protected:
  // Each test gets its own screen with the same contents, so changes made in one do not reach
  // another.
  void SetUp() override {
    std::mt19937 rng(11);
    screen = std::make_unique<FakeScreen>(rng);
    // Red alone tells these 64 entries apart, so a colour fetched through the wrong register is
    // noticed. Entry 33 is (33, 30, 16).
    for (int i = 0; i < 64; ++i) {  // DAC entry i: a distinct grey-blue
      screen->dac[3 * i] = uint8_t(i);
      screen->dac[3 * i + 1] = uint8_t(63 - i);
      screen->dac[3 * i + 2] = uint8_t(i / 2);
    }
  }
  // The row and column count from start, a display start address in cells. Column 5 of row 0 with
  // start 2400 is cell 2405, so the character goes to byte 4810 and the attribute to 4811.
  void put(int column, int row, uint8_t ch, uint8_t attr, uint16_t start = 0) {
    size_t at = size_t((start + row * 80 + column) * 2) & 0x7FFF;
    screen->text[at] = ch;
    screen->text[at + 1] = attr;
  }
  Rgb dac(int entry) const { return attribute_colour_of_entry(entry); }
  // Works out the expected colour straight from the DAC bytes, without the palette registers, so a
  // test names the entry it expects to be reached.
  Rgb attribute_colour_of_entry(int entry) const {
    const uint8_t* e = &screen->dac[3 * entry];
    return {dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
  }
  std::unique_ptr<FakeScreen> screen;
};

TEST_F(ScreenModel, ColoursGoThroughThePaletteRegistersAndTheDac) {
  screen->palette[1] = 33;
  screen->palette[14] = 9;
  // 1Eh is background 1 and foreground 14, the two registers set above to values unlike their
  // usual ones.
  put(0, 0, 'X', 0x1E);
  Frame f = build_frame(screen->source, 80, 50, true);
  EXPECT_EQ(f.at(0, 0).glyph, U'X');
  EXPECT_EQ(f.at(0, 0).fg, dac(9)) << "foreground 14 shows DAC entry of palette register 14";
  EXPECT_EQ(f.at(0, 0).bg, dac(33)) << "background 1 shows DAC entry of palette register 1";
  EXPECT_EQ(dac_to_8bit(63), 255);
  EXPECT_EQ(dac_to_8bit(0), 0);
  // 42 is two thirds of 63, and 170 is two thirds of 255.
  EXPECT_EQ(dac_to_8bit(42), 170);
}

TEST_F(ScreenModel, Bit7BlinksOrBrightensAsTheBlinkSwitchSays) {
  // In 9Eh bit 7 is set over background 1. With blink on, the background is bits 4-6, so 1; with
  // blink off, bit 7 joins them and gives 9.
  put(0, 0, 'B', 0x9E);  // blinking yellow on blue / yellow on bright blue
  screen->source.blink = true;
  Frame on = build_frame(screen->source, 80, 50, true);
  Frame off = build_frame(screen->source, 80, 50, false);
  EXPECT_EQ(on.at(0, 0).glyph, U'B');
  EXPECT_EQ(on.at(0, 0).bg, dac(screen->palette[1]));
  EXPECT_EQ(off.at(0, 0).glyph, U' ') << "a blinking character vanishes in the dark phase";
  EXPECT_EQ(off.at(0, 0).fg, off.at(0, 0).bg);
  screen->source.blink = false;
  // Built in the dark phase on purpose: with the switch off the phase must make no difference.
  Frame bright = build_frame(screen->source, 80, 50, false);
  EXPECT_EQ(bright.at(0, 0).glyph, U'B') << "with bright backgrounds nothing blinks";
  EXPECT_EQ(bright.at(0, 0).bg, dac(screen->palette[9]));
}

TEST_F(ScreenModel, TheMousePointerInvertsItsCell) {
  // XOR 77h leaves bits 3 and 7 alone, so the foreground keeps its brightness bit and a character
  // does not start or stop blinking under the pointer.
  put(7, 3, 'M', 0x1E);
  screen->source.pointer_column = 7;
  screen->source.pointer_row = 3;
  Frame f = build_frame(screen->source, 80, 50, true);
  EXPECT_EQ(f.at(3, 7).glyph, U'M');
  EXPECT_EQ(f.at(3, 7).fg, dac(screen->palette[9])) << "1Eh XOR 77h = 69h: light blue";
  EXPECT_EQ(f.at(3, 7).bg, dac(screen->palette[6])) << "on brown";
}

TEST_F(ScreenModel, TheStartAddressScrollsByWholeRows) {
  put(5, 0, 'S', 0x07, 80 * 30);
  screen->source.start_address = 80 * 30;
  Frame f = build_frame(screen->source, 80, 50, true);
  EXPECT_EQ(f.at(0, 5).glyph, U'S');
}

TEST_F(ScreenModel, TheBorderFillsTheMarginAndTheScreenIsCentred) {
  screen->source.border = 40;
  put(0, 0, 'C', 0x07);
  Frame f = build_frame(screen->source, 100, 60, true);
  EXPECT_EQ(f.at(5, 10).glyph, U'C') << "80 x 50 centred in 100 x 60";
  // Besides two corners these are the nearest cells outside the screen, which fills rows 5 to 54
  // and columns 10 to 89: left of it, below it and right of it.
  for (auto [r, c] : {std::pair{0, 0}, {59, 99}, {5, 9}, {55, 50}, {30, 90}}) {
    EXPECT_EQ(f.at(r, c).bg, dac(40)) << r << "," << c;
  }
}

// Whatever size the terminal reports, the frame is bounded, the screen is
// centred on the terminal, and the terminal around the frame is cleared in
// the border colour. Terminals up to a few hundred thousand cells are
// replayed whole; the others are looked at in the frame only.
TEST_F(ScreenModel, AHugeTerminalGetsABoundedFrameWithTheScreenCentred) {
  constexpr struct {
    int columns, rows;
    bool replay;
  } kCases[] = {
      {kMaxFrameColumns, kMaxFrameRows, true},          // the largest frame that is the terminal
      {kMaxFrameColumns + 1, 60, true},                 // one column more: odd margin
      {100, kMaxFrameRows + 7, true},
      {kMaxFrameColumns + 120, kMaxFrameRows + 51, true},
      {5000, 5000, false},
      {20000, 20000, false},
      {65535, 65535, false},
      {65535, 50, false},
      {80, 65535, false},
  };
  screen->source.border = 40;
  screen->source.cursor_location = 1 * 80 + 2;  // row 1, column 2
  // Marks in two opposite corners of the text show that the whole 80 x 50 screen is in the frame,
  // not just its start.
  put(0, 0, 'C', 0x07);
  put(79, 49, 'Z', 0x1E);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const Frame f = build_frame(screen->source, c.columns, c.rows, true);
    ASSERT_LE(f.width, kMaxFrameColumns);
    ASSERT_LE(f.height, kMaxFrameRows);
    ASSERT_EQ(f.cells.size(), size_t(f.width) * size_t(f.height));
    // The frame can be the whole terminal only if neither side passes its limit; one side too long
    // is enough to need a colour for the outside.
    const bool covers = c.columns <= kMaxFrameColumns && c.rows <= kMaxFrameRows;
    EXPECT_EQ(f.outside.has_value(), !covers);
    if (f.outside) {
      EXPECT_EQ(*f.outside, dac(40)) << "the border colour around the frame";
    }
    // The screen's first cell where a terminal of this size centres it.
    const int top = (c.rows - 50) / 2, left = (c.columns - 80) / 2;
    // f.top and f.left place the frame in the terminal, so subtracting them turns a terminal
    // position into a frame position. A negative result would index outside the cells, hence
    // ASSERT. For 5000 x 5000 the screen starts at row 2475, column 2460.
    ASSERT_GE(top - f.top, 0);
    ASSERT_GE(left - f.left, 0);
    EXPECT_EQ(f.at(top - f.top, left - f.left).glyph, U'C');
    EXPECT_EQ(f.at(top - f.top + 49, left - f.left + 79).glyph, U'Z');
    EXPECT_TRUE(f.cursor.visible);
    // The cursor is kept in frame coordinates; adding the frame's place must give the terminal
    // position.
    EXPECT_EQ(f.top + f.cursor.row, top + 1);
    EXPECT_EQ(f.left + f.cursor.column, left + 2);
    if (!c.replay) continue;
    // Rows come first here, while build_frame takes columns first.
    VirtualTerminal vt(c.rows, c.columns);
    vt.feed(render_frame(nullptr, f, ColourDepth::kTrueColour));
    EXPECT_EQ(vt.cell(top, left).glyph, U'C');
    EXPECT_EQ(vt.cell(top + 49, left + 79).glyph, U'Z');
    EXPECT_EQ(vt.cursor_row(), top + 1);
    EXPECT_EQ(vt.cursor_column(), left + 2);
    const Rgb border = dac(40);
    // On a terminal larger than the frame the corners can lie outside it, where the colour comes
    // from clearing and not from cells. The third point touches the screen's left edge.
    for (auto [r, col] : {std::pair{0, 0}, {c.rows - 1, c.columns - 1}, {top, left - 1}, {0, c.columns / 2}}) {
      const auto cell = vt.cell(r, col);
      EXPECT_TRUE(cell.bg[0] == border.r && cell.bg[1] == border.g && cell.bg[2] == border.b && !cell.bg_indexed)
          << "border at " << r << "," << col;
    }
  }
}

TEST_F(ScreenModel, RefreshOffShowsAnEmptyBlackScreen) {
  screen->source.refresh = false;
  // Entry 40 is not black, so a margin still drawn in the border colour would fail the check.
  screen->source.border = 40;
  Frame f = build_frame(screen->source, 90, 52, true);
  for (const Cell& c : f.cells) ASSERT_EQ(c, (Cell{U' ', {}, {}}));
  EXPECT_FALSE(f.cursor.visible);
}

TEST_F(ScreenModel, CursorShapes) {
  struct Case {
    uint16_t shape;
    int char_height;
    bool shown;
    CursorStyle style;
  } cases[] = {
      {0x0607, 8, true, CursorStyle::kBlinkingUnderline},   // CursorBottom-like, 8 x 8 font
      {0x0D0E, 16, true, CursorStyle::kBlinkingUnderline},  // the BIOS's default
      {0x0007, 8, true, CursorStyle::kBlinkingBlock},
      {0x000F, 16, true, CursorStyle::kBlinkingBlock},
      {0x2000, 8, false, {}},  // bit 5: off
      {0x2607, 16, false, {}},
      {0x0706, 8, false, {}},  // start after end
      {0x1011, 16, false, {}}, // below the character
  };
  for (const Case& c : cases) {
    screen->source.cursor_start = uint8_t(c.shape >> 8);
    screen->source.cursor_end = uint8_t(c.shape);
    screen->source.char_height = c.char_height;
    const front::MonitorCursor cursor = front::monitor_cursor(screen->source);
    EXPECT_EQ(cursor.shown, c.shown) << std::hex << c.shape;
    // The style of a cursor that is not shown is not compared.
    if (c.shown) { EXPECT_EQ(cursor_style(cursor, c.char_height), c.style) << std::hex << c.shape; }
  }
  // The loop leaves the last case's hidden shape and 16-line cells behind, so a visible cursor has
  // to be set again.
  screen->source.cursor_start = 0x06;
  screen->source.cursor_end = 0x07;
  screen->source.char_height = 8;
  // Cell 242 is row 3, column 2. At 100 columns the margin adds 10, giving column 12; at 50 rows
  // there is no margin above.
  screen->source.cursor_location = 3 * 80 + 2;
  Frame f = build_frame(screen->source, 100, 50, true);
  EXPECT_TRUE(f.cursor.visible);
  EXPECT_EQ(f.cursor.row, 3);
  EXPECT_EQ(f.cursor.column, 12);
  // The controller's location counts from the start of text memory; the
  // monitor shows it where that cell is from the display start.
  screen->source.start_address = 80 * 2;
  // From display start 160, cell 242 is 82 cells in, which is row 1; from 320 it would lie before
  // the first cell shown, so the cursor disappears.
  f = build_frame(screen->source, 100, 50, true);
  EXPECT_EQ(f.cursor.row, 1);
  screen->source.start_address = 80 * 4;
  EXPECT_FALSE(build_frame(screen->source, 100, 50, true).cursor.visible) << "above the display start";
}

TEST_F(ScreenModel, ThePaletteGivenToTheCpuBlanksTheScreen) {
  // Must have the same effect as switching refresh off: text, border and cursor all go.
  screen->source.palette_source = false;
  screen->source.border = 40;
  Frame f = build_frame(screen->source, 90, 52, true);
  for (const Cell& c : f.cells) ASSERT_EQ(c, (Cell{U' ', {}, {}}));
  EXPECT_FALSE(f.cursor.visible);
}

// A terminal shows whole rows: the preset row scan moves the text by the
// nearest whole row, the cursor and the pointer with it.
TEST_F(ScreenModel, ASmoothScrollShowsTheNearestWholeRow) {
  screen->source.char_height = 8;
  screen->source.start_address = 80 * 10;
  put(4, 0, 'A', 0x07, 80 * 10);
  put(4, 1, 'B', 0x07, 80 * 10);
  // Two rows below the display start, the same row as the pointer, so both must move by the same
  // amount.
  screen->source.cursor_location = 80 * 12 + 4;
  screen->source.pointer_column = 9;
  screen->source.pointer_row = 2;
  struct Case {
    uint8_t preset;
    char32_t top;
    int cursor_row;
  } const kCases[] = {{0, U'A', 2}, {3, U'A', 2}, {4, U'B', 1}, {7, U'B', 1}, {12, U'\0', 0}};
  for (const Case& c : kCases) {
    screen->source.preset_row_scan = c.preset;
    const Frame f = build_frame(screen->source, 80, 50, true);
    // Preset 12 moves the text by two rows, to a row with random contents, so there is no letter
    // to expect and just the cursor and pointer are checked.
    if (c.top != U'\0') { EXPECT_EQ(f.at(0, 4).glyph, c.top) << "preset " << int(c.preset); }
    EXPECT_EQ(f.cursor.row, c.cursor_row) << "preset " << int(c.preset);
    // Adding half a character height rounds to the nearest row: 3 gives 7 / 8 = 0, 4 gives 8 / 8 =
    // 1, and 12 gives 16 / 8 = 2.
    const int pointer_row = 2 - (c.preset + 4) / 8;
    const Cell plain = build_frame(
        [&] { auto s = screen->source; s.pointer_row = -1; return s; }(), 80, 50, true).at(pointer_row, 9);
    // Comparing with the same frame without a pointer finds it by its effect, whatever the random
    // cell holds.
    EXPECT_NE(f.at(pointer_row, 9), plain) << "the pointer moves with the text; preset " << int(c.preset);
  }
}

TEST(Colours256, NearestIndexIsTheClosestOfCubeAndGreys) {
  // Black is 16, the first entry of the colour cube, and not 0: the first 16 indexes depend on the
  // terminal's theme.
  EXPECT_EQ(nearest_256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_256({255, 255, 255}), 231);
  // Red is the cube's highest step: 16 + 36 * 5 = 196.
  EXPECT_EQ(nearest_256({255, 0, 0}), 196);
  // The greys start at 8 and go up by 10, so 128 is step 12: 232 + 12 = 244, an exact match.
  EXPECT_EQ(nearest_256({128, 128, 128}), 244);
  std::mt19937 rng(9);
  for (int i = 0; i < 500; ++i) {
    Rgb c{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    int got = nearest_256(c);
    // Squared distance in RGB; the 8-bit components become int before the subtraction, so negative
    // differences do not wrap.
    auto d = [&](int idx) {
      Rgb x = colour_of_256(idx);
      return (x.r - c.r) * (x.r - c.r) + (x.g - c.g) * (x.g - c.g) + (x.b - c.b) * (x.b - c.b);
    };
    // Tries every entry of the cube and the greys. Equal distances pass, so the test does not
    // prescribe which of two equally near entries is chosen.
    for (int idx = 16; idx < 256; ++idx) ASSERT_LE(d(got), d(idx)) << "colour " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

}  // namespace
}  // namespace pigmento::terminal
