// The view of an 80 x 50 picture in a shorter terminal: what it takes for
// the user's focus, where it goes, the wheel, the sign of its place and the
// way back from a terminal cell to the picture's row.
#include "host/terminal/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pigmento::terminal {
namespace {

constexpr int kRows = 50;
constexpr int kMemoryRows = 64;  // text memory: the picture's rows from `first_row` on

// An 80 x 50 text picture: blanks in light grey on black.
struct Picture {
  std::vector<uint8_t> cells = std::vector<uint8_t>(size_t(kMemoryRows) * 160, 0);
  int cursor_row = -1;
  bool at_top = true;
  uint64_t frame = 0;  // the PC's time
  int first_row = 0;   // the memory row the display starts at (a smooth scroll moves it)
  Picture() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  // Writes `ch` over rows first..last (0-based), ten columns from `left`.
  void draw(int first, int last, uint8_t ch, uint8_t attribute = 0x1E, int left = 0) {
    for (int row = first; row <= last; ++row)
      for (int column = left; column < left + 10; ++column) {
        cells[size_t(row) * 160 + size_t(column) * 2] = ch;
        cells[size_t(row) * 160 + size_t(column) * 2 + 1] = attribute;
      }
  }
  FocusPicture focus() const {
    return {cells.data() + size_t(first_row) * 160, kRows, cursor_row, at_top && first_row == 0, frame,
            uint32_t(first_row * 80)};
  }
};

TEST(ViewFocus, TheCursorThenTheMarkedCellsThenNothing) {
  struct Case {
    int cursor_row;
    int marked_first, marked_last;  // rows with an attribute with bit 7; -1: none
    bool at_top;
    RowSpan focus;
    const char* rule;
  } const kCases[] = {
      {27, -1, -1, true, {27, 27}, "an input field has the cursor: its row"},
      {27, 3, 5, true, {27, 27}, "the cursor comes before a marked cell"},
      {-1, 3, 5, true, {3, 5}, "no cursor: the rows of the blinking (bit 7) cells, the selection"},
      {-1, 40, 40, true, {40, 40}, "a marked cell low on the screen"},
      {-1, -1, -1, true, {}, "neither: no focus"},
      {27, 3, 5, false, {}, "the display start moves (a smooth scroll): no focus"},
  };
  for (const Case& c : kCases) {
    Picture p;
    p.cursor_row = c.cursor_row;
    p.at_top = c.at_top;
    if (c.marked_first >= 0) p.draw(c.marked_first, c.marked_last, 0xC4, 0x9F);
    EXPECT_EQ(focus_of(p.focus()), c.focus) << c.rule;
  }
}

// What the view shows after a picture, at 80 x 24 and 80 x 25.
TEST(ViewFollows, TheFieldAndWhatOpenedWithIt) {
  struct Case {
    int terminal_rows;
    int changed_first, changed_last;  // rows drawn in answer to the key (-1: none)
    int cursor_row;
    int marked_row;  // the selection's mark, -1: none
    int expected_top;
    const char* what;
  } const kCases[] = {
      // The palette field (row 28 of the screen, 0-based 27) opens: the two
      // rows below it are the table's end.
      {24, 27, 27, 27, 4, 6, "a field low on the screen: in view with two rows below it"},
      {25, 27, 27, 27, 4, 5, "the same in 25 rows"},
      // The save dialogue (rows 31-48) opens with its field on row 34: the
      // whole dialogue is shown.
      {24, 31, 48, 34, 4, 26, "a dialogue that fits: all of it"},
      {25, 31, 48, 34, 4, 25, "the same in 25 rows"},
      {24, 10, 45, 40, 4, 19, "a change taller than the view: the field with two rows below"},
      {24, 3, 5, -1, 4, 0, "the selection in view: no move"},
      {24, 40, 42, -1, 41, 20, "the selection low on the screen"},
      {50, 31, 48, 34, 4, 0, "a terminal of 50 rows shows everything"},
  };
  for (const Case& c : kCases) {
    View view;
    view.resize(80, c.terminal_rows, kRows, 0, kRows);
    Picture p;
    if (c.marked_row >= 0) p.draw(c.marked_row, c.marked_row, 0xC4, 0x9F);
    view.show(p.focus());
    view.input_given();
    p.cursor_row = c.cursor_row;
    if (c.changed_first >= 0) p.draw(c.changed_first, c.changed_last, 'x');
    view.show(p.focus());
    EXPECT_EQ(view.top(), c.expected_top) << c.what;
    const int focus_row = c.cursor_row >= 0 ? c.cursor_row : c.marked_row;
    EXPECT_GE(view.terminal_row(focus_row), 0) << c.what << ": the focus is in view";
  }
}

TEST(ViewFollows, AChangeElsewhereDoesNotWidenTheField) {
  // The side panel animates rows 1-22 all the time; the field on row 27 is
  // not part of that run.
  View view;
  view.resize(80, 24, kRows, 0, kRows);
  Picture p;
  view.show(p.focus());
  view.input_given();
  p.draw(1, 22, 'a');
  p.draw(27, 27, '0');
  p.cursor_row = 27;
  view.show(p.focus());
  EXPECT_EQ(view.top(), 6);
}

// After a key in a field the cursor goes: what the field answers is written
// below it (the save's "Storing Settings in ..."), until the screen is drawn
// again at or above it and the selection is back.
TEST(ViewFollows, WhatAFieldAnswersBelowIt) {
  struct Case {
    int field_row;          // the cursor's row when the key came; -1: hidden (a key in the chart)
    int answer_first, answer_last;  // rows the answer draws
    bool wheel_away;        // the wheel took the view to the top before the key
    int expected_top;
    const char* what;
  } const kCases[] = {
      {41, 43, 44, true, 23, "the save's notice under its field: in view, though the wheel had moved away"},
      {41, -1, -1, true, 20, "nothing answered yet: the field's row"},
      {41, 31, 48, false, 1, "the dialogue put back, the field's row with it: the selection"},
      {27, 1, 22, false, 1, "the side panel put back above the field: the selection and what changed with it"},
  };
  for (const Case& c : kCases) {
    View view;
    view.resize(80, 24, kRows, 0, kRows);
    Picture p;
    p.draw(3, 5, 0xC4, 0x9F);  // the selected cell
    if (c.field_row >= 0) {
      p.draw(31, 48, 'd');  // the dialogue
      p.cursor_row = c.field_row;
    }
    view.show(p.focus());
    if (c.wheel_away) view.wheel(-100);
    view.input_given();
    p.cursor_row = -1;
    if (c.answer_first >= 0) p.draw(c.answer_first, c.answer_last, 'n', 0x1E, 66);  // beside the chart
    view.show(p.focus());
    EXPECT_EQ(view.top(), c.expected_top) << c.what;
  }
}

// A key in the chart (no field): what it changed, unless the selection
// moved; never rows that change by themselves (the side panel's animation).
TEST(ViewFollows, WhatAKeyInTheChartChanged) {
  constexpr uint64_t kHalf = View::kQuietFrames;
  struct Case {
    int changed_first, changed_last;  // rows the key changed (0-based); -1: none
    bool mark_moves;                  // the key moved the selection too
    int expected_top;
    const char* what;
  } const kCases[] = {
      {25, 25, false, 5, "a border step: the status line's value, with two rows below it"},
      {27, 27, false, 7, "a palette step: the table's value"},
      {25, 28, false, 8, "a reset: the border and the palette table"},
      {25, 25, true, 0, "the selection moved (its names changed below it): the selection"},
      {-1, -1, false, 0, "nothing changed (blink): the selection"},
      {40, 40, false, 0, "only the animated rows changed: the selection"},
  };
  for (const Case& c : kCases) {
    View view;
    view.resize(80, 23, kRows, 0, kRows);
    Picture p;
    p.draw(3, 5, 0xC4, 0x9F);  // the selected cell
    view.show(p.focus());
    // Row 40 (and the side panel's rows) change by themselves: twice, half
    // a second apart, with no key before.
    for (int step = 1; step <= 2; ++step) {
      p.frame += kHalf;
      p.draw(0, 22, uint8_t('0' + step), 0x1E, 66);
      p.draw(40, 40, uint8_t('0' + step), 0x1E, 66);
      view.show(p.focus());
    }
    ASSERT_EQ(view.top(), 0);
    view.input_given(p.frame);
    p.frame += 1;
    if (c.mark_moves) {
      p.draw(3, 5, 0xC4, 0x1F);
      p.draw(6, 8, 0xC4, 0x9F);
    }
    if (c.changed_first >= 0) p.draw(c.changed_first, c.changed_last, 'v', 0x1E, 20);
    p.draw(0, 22, 'a', 0x1E, 66);  // the animation goes on
    p.draw(40, 40, 'a', 0x1E, 66);
    view.show(p.focus());
    EXPECT_EQ(view.top(), c.expected_top) << c.what;
  }
}

TEST(ViewFollows, ARowThatChangesWhileTheUserDoesNothingIsNotAnAnswer) {
  // The same row drawn again half a second after the first time, with no
  // key: it changes by itself, and a key that changes it later is not
  // followed there; drawn twice in a short while (the screen built at the
  // start), it still answers keys.
  for (const uint64_t apart : {View::kQuietFrames, uint64_t(5)}) {
    View view;
    view.resize(80, 23, kRows, 0, kRows);
    Picture p;
    p.draw(3, 5, 0xC4, 0x9F);
    view.show(p.focus());
    for (int step = 1; step <= 2; ++step) {
      p.frame += apart;
      p.draw(30, 30, uint8_t('0' + step));
      view.show(p.focus());
    }
    view.input_given(p.frame + 100);
    p.frame += 101;
    p.draw(30, 30, 'k');
    view.show(p.focus());
    EXPECT_EQ(view.terminal_row(30) >= 0, apart != View::kQuietFrames) << apart << " frames apart";
  }
}

TEST(ViewFollows, AnAnimationNotYetKnownDropsOutAtItsSecondChange) {
  // Right after the chart appears no row is known to change by itself: a
  // border step's picture holds the side panel's change too, and the next
  // picture, where the panel changes again, leaves the step's row alone.
  View view;
  view.resize(80, 23, kRows, 0, kRows);
  Picture p;
  p.draw(3, 5, 0xC4, 0x9F);
  view.show(p.focus());
  view.input_given(p.frame);
  p.frame += 1;
  p.draw(0, 22, 'a', 0x1E, 66);
  p.draw(25, 25, 'v', 0x1E, 20);
  view.show(p.focus());
  p.frame += 2;
  p.draw(0, 22, 'b', 0x1E, 66);
  view.show(p.focus());
  EXPECT_GE(view.terminal_row(25), 0) << "the border's row in view";
  // A slow animation (the clock) changing later for the first time is not
  // the key's change either: the view stays.
  const int top = view.top();
  p.frame += 30;
  p.draw(44, 44, 'c', 0x1E, 66);
  view.show(p.focus());
  EXPECT_EQ(view.top(), top);
}

// A key that ends a smooth scroll (the intro's slide) and steps a value:
// the rows are the memory they show, so the first picture at the top
// changed only where the memory did, and the selection, come into view
// whole, did not move.
TEST(ViewFollows, AStepTypedAsASmoothScrollEnds) {
  struct Case {
    int rows_to_go;    // the memory row the display started at when the key came
    bool same_picture;  // the step's value in the first picture at the top, else in the next
    const char* what;
  } const kCases[] = {
      {1, true, "the slide's last row: the end and the step in one picture"},
      {1, false, "the slide's last row: the step in the picture after"},
      {12, true, "twelve rows to go"},
      {12, false, "twelve rows to go, the step after"},
  };
  for (const Case& c : kCases) {
    View view;
    view.resize(80, 23, kRows, 0, kRows);
    Picture p;
    p.draw(0, 2, 0xC4, 0x9F);  // the selected cell, at the top of the chart
    p.draw(50, kMemoryRows - 1, 'T');  // the title page below the chart
    p.first_row = c.rows_to_go;
    view.show(p.focus());
    view.input_given(p.frame);
    p.first_row = 0;
    p.frame += 1;
    p.draw(30, 30, 'a', 0x1E, 66);  // the side panel goes on
    if (c.same_picture) p.draw(27, 27, 'v', 0x1E, 20);
    view.show(p.focus());
    if (!c.same_picture) {
      p.frame += 1;
      p.draw(27, 27, 'v', 0x1E, 20);
      view.show(p.focus());
    }
    EXPECT_GE(view.terminal_row(27), 0) << c.what << ": the value's row in view (rows from " << view.top() << ")";
  }
}

// A loaded host takes pictures seldom: the key's first picture comes late,
// or holds the side panel's change as well.
TEST(ViewFollows, AStepSeenInPicturesFarApart) {
  constexpr uint64_t kLate = View::kQuietFrames + 5;
  {
    // Two steps of one value, each first seen long after its key: neither
    // change came with no key before it.
    View view;
    view.resize(80, 23, kRows, 0, kRows);
    Picture p;
    p.draw(3, 5, 0xC4, 0x9F);
    view.show(p.focus());
    for (const uint8_t value : {'1', '2'}) {
      view.wheel(-100);  // the user looks at the top meanwhile
      p.frame += 100;
      view.show(p.focus());
      view.input_given(p.frame);
      p.frame += kLate;
      p.draw(27, 27, value, 0x1E, 20);
      view.show(p.focus());
      EXPECT_GE(view.terminal_row(27), 0) << "step " << value;
    }
  }
  {
    // The panel's rows had changed before the key, too few times to be
    // known as changing by themselves; with the step in one picture they
    // are more rows than the view shows. The step's row was still.
    View view;
    view.resize(80, 23, kRows, 0, kRows);
    Picture p;
    p.draw(3, 5, 0xC4, 0x9F);
    view.show(p.focus());
    p.frame += kLate;
    p.draw(0, 22, 'a', 0x1E, 66);
    view.show(p.focus());
    view.input_given(p.frame);
    p.frame += 10;
    p.draw(0, 22, 'b', 0x1E, 66);
    p.draw(27, 27, 'v', 0x1E, 20);
    view.show(p.focus());
    EXPECT_GE(view.terminal_row(27), 0) << "the step's row in view at its first picture";
  }
}

TEST(ViewScroll, WhereTheUserPutsItTheViewStaysUntilTheNextKey) {
  View view;
  view.resize(80, 23, kRows, 0, kRows);
  Picture p;
  p.cursor_row = 27;  // a field
  view.show(p.focus());
  ASSERT_GE(view.terminal_row(27), 0);
  EXPECT_TRUE(view.scroll(ViewScroll::kTop));
  p.cursor_row = 40;  // the cursor moves with no key: the view stays
  view.show(p.focus());
  EXPECT_EQ(view.top(), 0);
  view.input_given();
  view.show(p.focus());
  EXPECT_GE(view.terminal_row(40), 0) << "a key brings the field back";
}

TEST(ViewWheel, ScrollsUntilTheNextKeyBringsTheFocusBack) {
  View view;
  view.resize(80, 24, kRows, 0, kRows);
  Picture p;
  p.draw(3, 3, 0xC4, 0x9F);
  view.show(p.focus());
  EXPECT_TRUE(view.wheel(2));
  EXPECT_EQ(view.top(), 2 * View::kWheelRows);
  view.show(p.focus());  // the same focus: the view stays where the wheel took it
  EXPECT_EQ(view.top(), 6);
  EXPECT_TRUE(view.wheel(100));
  EXPECT_EQ(view.top(), kRows - 24) << "no further than the last row";
  EXPECT_FALSE(view.wheel(1));
  view.input_given();
  view.show(p.focus());
  EXPECT_GE(view.terminal_row(3), 0) << "a key brings the selection back into view";
  EXPECT_TRUE(view.wheel(-100));
  EXPECT_EQ(view.top(), 0);
}

TEST(ViewMapping, ATerminalRowIsThePictureRowBelowTheTop) {
  View view;
  view.resize(80, 24, kRows, 0, kRows);
  view.wheel(3);
  const int top = view.top();
  ASSERT_EQ(top, 9);
  struct Case {
    int terminal_row, picture_row;
  } const kCases[] = {{0, 9}, {12, 21}, {23, 32}};
  for (const Case& c : kCases) {
    EXPECT_EQ(view.picture_row(c.terminal_row), c.picture_row);
    EXPECT_EQ(view.terminal_row(c.picture_row), c.terminal_row);
  }
  EXPECT_EQ(view.terminal_row(8), -1);
  EXPECT_EQ(view.terminal_row(33), -1);
}

TEST(ViewSignPlace, TheMarginWhereThereIsOneElseTheTitle) {
  struct Case {
    int columns, rows;
    int wheel_notches;
    ViewSign sign;
    RowSpan thumb;
    const char* title;
  } const kCases[] = {
      {100, 25, 0, ViewSign::kMargin, {0, 12}, ""},
      {100, 25, 9, ViewSign::kMargin, {12, 24}, ""},
      {81, 24, 3, ViewSign::kMargin, {4, 15}, ""},
      {80, 24, 0, ViewSign::kTitle, {}, "pigmento: rows 1-24 of 50"},
      {80, 24, 3, ViewSign::kTitle, {}, "pigmento: rows 10-33 of 50"},
      {80, 25, 9, ViewSign::kTitle, {}, "pigmento: rows 26-50 of 50"},
      {80, 50, 3, ViewSign::kNone, {}, ""},
      {132, 50, 3, ViewSign::kNone, {}, ""},
  };
  for (const Case& c : kCases) {
    View view;
    view.resize(c.columns, c.rows, std::max(kRows, c.rows), 0, kRows);
    if (c.wheel_notches != 0) view.wheel(c.wheel_notches);
    const ViewLayout l = view.layout();
    EXPECT_EQ(l.sign, c.sign) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.thumb, c.thumb) << c.columns << "x" << c.rows;
    // The title names the keys that scroll.
    EXPECT_EQ(l.title, *c.title == '\0' ? std::string() : c.title + std::string(kScrollHint))
        << c.columns << "x" << c.rows;
  }
}

TEST(ViewResize, ANewSizeKeepsTheFocusInView) {
  View view;
  view.resize(80, 50, kRows, 0, kRows);
  Picture p;
  p.cursor_row = 42;
  view.show(p.focus());
  EXPECT_EQ(view.top(), 0);
  view.resize(80, 24, kRows, 0, kRows);
  view.show(p.focus());
  EXPECT_GE(view.terminal_row(42), 0);
  view.resize(80, 60, 60, 5, kRows);
  view.show(p.focus());
  EXPECT_EQ(view.top(), 0);
  EXPECT_EQ(view.layout().sign, ViewSign::kNone);
}

TEST(ViewCut, RowsCursorAndSign) {
  Frame picture(100, kRows);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < 100; ++column) picture.at(row, column) = {char32_t(U'A' + row % 26), {}, {9, 9, 9}};
  picture.cursor = {true, 30, 12, CursorStyle::kBlinkingBlock};
  View view;
  view.resize(100, 24, kRows, 0, kRows);
  view.wheel(3);  // rows 9-32
  Frame out;
  cut_view(picture, view.layout(), out);
  ASSERT_EQ(out.width, 100);
  ASSERT_EQ(out.height, 24);
  EXPECT_EQ(out.at(0, 0).glyph, U'A' + 9);
  EXPECT_EQ(out.at(23, 98).glyph, U'A' + 32 % 26);
  EXPECT_EQ(out.cursor, (CursorState{true, 21, 12, CursorStyle::kBlinkingBlock}));
  EXPECT_EQ(out.at(0, 99).glyph, U'\u2502') << "the track above the thumb";
  EXPECT_EQ(out.at(8, 99).glyph, U'\u2588') << "the thumb";
  EXPECT_EQ(out.at(8, 99).fg, (Rgb{255, 255, 255})) << "white on a dark border";
  view.wheel(-3);  // rows 0-23: the cursor's row 30 is out of view
  cut_view(picture, view.layout(), out);
  EXPECT_FALSE(out.cursor.visible);
}

TEST(ViewCut, AtEightyColumnsEveryCellIsTheScreens) {
  Frame picture(80, kRows);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < 80; ++column) picture.at(row, column) = {char32_t(U'A' + row % 26), {}, {}};
  View view;
  view.resize(80, 24, kRows, 0, kRows);
  view.wheel(1);
  Frame out;
  cut_view(picture, view.layout(), out);
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 80; ++column)
      ASSERT_EQ(out.at(row, column), picture.at(row + 3, column)) << "row " << row << ", column " << column;
}

TEST(ViewTooSmall, SaysTheSizeItNeedsAndInTmuxWhatTakesTheRow) {
  struct Case {
    int columns, rows;
    bool in_tmux;
    const char* says;  // nullptr: no word of tmux
  } const kCases[] = {
      {80, 22, true, "tmux set -g status off"},
      {80, 22, false, nullptr},
      {60, 30, true, nullptr},  // tmux's status line takes no column
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(view_fits(c.columns, c.rows));
    const std::string text = too_small_text(c.columns, c.rows, c.in_tmux, "pigmento: ");
    EXPECT_NE(text.find("at least 80 x 23; this one is " + std::to_string(c.columns) + " x " +
                        std::to_string(c.rows)),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("tmux") != std::string::npos, c.says != nullptr) << text;
    if (c.says != nullptr) {
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
  }
  EXPECT_TRUE(view_fits(80, 23)) << "tmux's pane in an 80 x 24 window";
}

}  // namespace
}  // namespace pigmento::terminal
