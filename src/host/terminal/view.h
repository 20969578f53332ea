// The view: how the emulated monitor's picture fits a terminal shorter than
// it. The host builds the whole picture (the 80 x 50 screen and its border)
// as for a tall terminal; a terminal with fewer rows shows a window of it
// that follows what the user works on, scrolls with the mouse wheel, and
// maps the pointer back to the picture's cells. Where everything fits, the
// view shows the whole picture and changes nothing.
//
// What the user works on is read from what the PC shows, never from the
// program (docs/terminal.md, "A terminal shorter than the screen"):
//   0. while the display does not start at the top of text memory (a smooth
//      scroll moves the picture), nothing: the view stays;
//   1. the hardware cursor, where it is shown: an input field has it;
//   2. else, where the user's last key or click went to a field (the cursor
//      was shown) and no row from the top down to the field's has changed
//      since, the field's answer, which is written below it: the rows that
//      changed since, around the one that changed last (a notice such as
//      the save's "Storing Settings in ..."), or the field's row. A change
//      at or above the field is the screen drawn again;
//   3. else, where the user's last key or click went to no field and the
//      selection's mark (below) stayed where it was, the rows that the key
//      changed: of the rows changed once since, those of the first picture
//      that changed one, leaving out the rows that change by themselves (an
//      animation: rows that changed twice, half a second apart, with no key
//      or click for half a second before each; or twice since the key);
//      where those are more rows than the view shows, only the ones among
//      them that were in the picture for half a second before the key and
//      never changed with no key or click for half a second before. A
//      border or palette step shows its value so;
//   4. else the cells whose attribute has bit 7 set, blinking (or on a
//      bright background): the way a text screen marks its selection;
//   5. else nothing new: the view stays where it is.
// A row is the text memory it shows: where the display start moves by
// whole rows (a smooth scroll, or the end of one), what is known of a row
// moves with it, rows new to the picture are no key's answer, and a row
// counts as changed only where that memory did.
// Around that row the view keeps, where it fits, the rows that changed
// together with it since the user's last key or click (the dialogue or
// notice the field sits in), and two rows of context on each side. Once
// the user scrolls the view (wheel, scroll keys, scroll bar) it stays
// there until the next key or click for the program.
//
// Pure: no terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/frame.h"

namespace pigmento::terminal {

// Rows of the picture, 0-based, first..last; empty when first < 0.
struct RowSpan {
  int first = -1, last = -1;
  bool empty() const { return first < 0; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// What the PC shows that tells where the user works.
struct FocusPicture {
  const uint8_t* cells = nullptr;  // characters and attributes, 80 a row, from the display start
  int rows = 0;                    // screen rows in `cells`
  int cursor_row = -1;             // the hardware cursor's screen row where it is shown; -1: none
  bool display_at_top = true;      // the CRTC display start is 0
  uint64_t frame = 0;              // the PC's time: vertical retraces since it started (70 a second)
  // The text memory cell on the picture's first row: the display start,
  // moved by the whole rows a smooth scroll has gone by.
  uint32_t first_cell = 0;
};

// The rows the user works on by rules 0, 1 and 4 above (rules 2 and 3 need
// the pictures before, which View keeps).
RowSpan focus_of(const FocusPicture& picture);

// Where the sign of the view's place is: never on a cell of the screen.
enum class ViewSign {
  kNone,    // everything is shown
  kMargin,  // a scroll bar in the rightmost column, which is margin (the terminal is wider than 80)
  kTitle,   // the terminal's title says which rows are shown (80 columns: no margin)
};

// The host's own keys that scroll the view: keys the program never reads
// (the PC's keyboard gives no keystroke for Shift with these), so taking
// them changes no key of the program's.
enum class ViewScroll {
  kRowUp,     // Shift-Up
  kRowDown,   // Shift-Down
  kPageUp,    // Shift-PgUp
  kPageDown,  // Shift-PgDn
  kTop,       // Shift-Home
  kBottom,    // Shift-End
};

// What the title says after the rows, where it is the view's sign: the
// keys that scroll it.
inline constexpr const char* kScrollHint = " (Shift-Up/Down, Shift-PgUp/PgDn scroll)";

struct ViewLayout {
  int top = 0;           // the picture's row on the terminal's first row
  int rows = 0;          // terminal rows shown (the terminal's height, at most the picture's)
  int picture_rows = 0;  // the picture's height
  ViewSign sign = ViewSign::kNone;
  // kMargin: the terminal rows of the scroll bar's thumb; kTitle: the
  // title's text.
  RowSpan thumb;
  std::string title;
  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

class View {
 public:
  // Rows one notch of the wheel scrolls.
  static constexpr int kWheelRows = 3;
  // Rows kept around the focus where they fit.
  static constexpr int kContextRows = 2;
  // Half a second of the PC's time: how long after a key or click a
  // change may still be its answer, and how far apart two changes of a
  // row with no key between make it one that changes by itself.
  static constexpr uint64_t kQuietFrames = 35;

  // The terminal's size and the picture's height (at least the terminal's;
  // the screen sits in the picture from `screen_top` on, `screen_rows` high).
  // A new size keeps the focus in view.
  void resize(int terminal_columns, int terminal_rows, int picture_rows, int screen_top, int screen_rows);

  // The user pressed a key or clicked, at the PC's time `frame` (by
  // default the last picture's): the next picture brings the focus back
  // into view if the wheel took it away, and what changes from now on is
  // the answer to it.
  void input_given(uint64_t frame);
  void input_given() { input_given(last_frame_); }
  // A new picture of the screen. Returns whether the view moved.
  bool show(const FocusPicture& picture);
  // Wheel notches (negative: up). Returns whether the view moved.
  bool wheel(int notches);
  // A scroll key; returns whether the view moved. Like the wheel, the view
  // stays there until the next key or click for the program.
  bool scroll(ViewScroll how);
  // A click on the scroll bar's terminal row: the thumb there. Returns
  // whether the view moved.
  bool bar_clicked(int terminal_row);
  ViewLayout layout() const;
  // The picture row a terminal row shows, and the terminal row of a picture
  // row (-1: not shown).
  int picture_row(int terminal_row) const { return top_ + terminal_row; }
  int terminal_row(int picture_row) const;
  int top() const { return top_; }

 private:
  static constexpr uint64_t kNever = ~uint64_t(0);
  // The field's row when no field had the key, and when the field's row
  // left the picture.
  static constexpr int kNoField = -1, kFieldGone = -2;
  // What is known of each screen row, which follows the memory it shows.
  struct RowState {
    bool changed = true;                // since the user's last key or click
    uint8_t changes = 2;                // pictures it changed in since then, up to 2 (new: no key's answer)
    uint64_t picture = 0;               // the picture it last changed in
    uint64_t quiet_change_at = kNever;  // rule 3: its first change with no key or click for kQuietFrames before
    bool lively = false;                // rule 3: it changes by itself
    uint64_t shown_since = 0;           // the time it came into the picture
  };
  // Memory cells from..to (not included) of a picture.
  struct CellRange {
    uint64_t from = 0, to = 0;
  };

  void follow(const RowSpan& focus);
  bool move_to(int top);
  int max_top() const;
  bool changed(int row) const;
  // Rule 2: the field's answer, or none where it does not hold.
  RowSpan field_answer() const;
  // Rule 3: what a key that went to no field changed, or none.
  RowSpan step_answer() const;
  // Rule 3's rows of the first picture that changed one; `still`: only
  // rows in the picture for kQuietFrames before the key with no change of
  // their own.
  RowSpan first_change(bool still) const;
  // What is known of a row new to the picture at `frame`.
  RowState new_row(uint64_t frame) const { return {true, 2, pictures_, kNever, false, frame}; }
  // Whether the selection's mark is where it was at the last key or click,
  // in the memory both pictures show.
  bool mark_stayed() const;
  // The rows of a new picture that changed: row states moved with the
  // memory, the rows compared with what that memory held.
  std::vector<int> compare_rows(const FocusPicture& picture);
  // The picture of `frame` moved by `shift` rows of memory (row r shows
  // what row r + shift showed).
  void follow_memory(int shift, int rows, uint64_t frame);
  // Notes the rows that changed in a picture of `frame` (rule 3's rows
  // that change by themselves) and where the selection's mark is.
  void note_changes(const std::vector<int>& rows, const FocusPicture& picture);

  int columns_ = 80, rows_ = 50, picture_rows_ = 50, screen_top_ = 0, screen_rows_ = 50;
  int top_ = 0;
  RowSpan followed_;         // the focus the view last went to (screen rows)
  bool follow_again_ = false;
  std::vector<uint8_t> last_cells_;
  uint32_t last_first_cell_ = 0;
  std::vector<RowState> row_states_;
  uint64_t pictures_ = 0;
  // The last picture's cursor row (-1: hidden), and what it was when the
  // user's last key or click came: the field's row.
  int cursor_row_ = -1;
  int field_row_ = kNoField;
  bool scrolled_ = false;  // the user moved the view since the last key or click
  // The time of the last key or click and of the last picture (rule 3).
  uint64_t input_frame_ = kNever, last_frame_ = 0;
  // The memory cells of the mark now and at the last key or click, and the
  // cells those pictures showed.
  std::vector<uint64_t> mark_, mark_at_input_;
  CellRange shown_, shown_at_input_;
};

// The least terminal the view works in: the screen's full width, and rows
// enough for a field and what is around it (the save dialogue whole), and
// few enough for tmux's pane in an 80 x 24 window, whose status line takes
// a row.
inline constexpr int kViewMinColumns = 80, kViewMinRows = 23;
bool view_fits(int terminal_columns, int terminal_rows);
// What to say where the terminal is smaller: the size needed, this one's,
// what to do; in tmux (`in_tmux`), that its status line takes a row.
// `lead`: the line's start ("pigmento: " on standard error).
std::string too_small_text(int terminal_columns, int terminal_rows, bool in_tmux, const std::string& lead);
// The frame shown while the terminal is too small: the text, wrapped to
// its width, from its top left, light grey on black.
Frame size_notice_frame(int terminal_columns, int terminal_rows, bool in_tmux);

// The terminal's frame: the layout's rows of the picture's frame, the
// cursor where it is in view, the scroll bar drawn in the margin. Into `out`, whose buffer is kept.
void cut_view(const Frame& picture, const ViewLayout& layout, Frame& out);
// The same where `out` is already the layout's view of a picture that
// differs from `picture` only in the view's `rows` (one flag a row): only
// those are cut again, and the cursor.
void cut_view_rows(const Frame& picture, const ViewLayout& layout, const std::vector<bool>& rows, Frame& out);

}  // namespace pigmento::terminal
