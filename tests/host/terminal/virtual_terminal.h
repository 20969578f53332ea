// A terminal in memory (libvterm) for the tests: replay what the terminal
// host sends, then look at cells, colours and the cursor as a user would.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pigmento::terminal::testing {

// A copy taken at the time of the call: bytes fed later do not change it.
struct ShownCell {
  char32_t glyph = U' ';
  bool fg_indexed = false, bg_indexed = false;
  bool fg_default = false, bg_default = false;  // the terminal's own colours
  bool blink = false;
  bool bold = false;
  uint8_t fg[3] = {0, 0, 0}, bg[3] = {0, 0, 0};  // RGB, or [0] the index
};

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The entries are matched by position: third the cursor's moves, fourth the terminal's
    // properties; a null entry drops that event. The table is static because libvterm keeps the
    // pointer to it, not a copy.
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, &VirtualTerminal::on_move_cursor, &VirtualTerminal::on_termprop,
        nullptr, nullptr, nullptr,
        nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without this libvterm ignores a switch to the alternate screen, and `altscreen_` would stay
    // false.
    vterm_screen_enable_altscreen(screen_, 1);
    // A hard reset, after the callbacks are set so that the cursor properties it reports reach the
    // fields below.
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() { vterm_free(vt_); }
  // A copy would free the same terminal twice, and libvterm holds this object's address for its
  // callbacks.
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // The parser keeps its state between calls, so an escape sequence or a UTF-8 character may be
  // split over two of them.
  void feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  ShownCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    ShownCell s;
    // A cell never written holds 0 and reads as a blank; combining marks after the first character
    // are left out.
    s.glyph = c.chars[0] == 0 ? U' ' : char32_t(c.chars[0]);
    fill(c.fg, &s.fg_indexed, s.fg);
    fill(c.bg, &s.bg_indexed, s.bg);
    // Independent of the indexed flag: a default colour still has numbers in `fg`, so look at this
    // flag before comparing them.
    s.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    s.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    s.blink = c.attrs.blink;
    s.bold = c.attrs.bold;
    return s;
  }

  int cursor_row() const { return cursor_.row; }
  int cursor_column() const { return cursor_.col; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursor_blinks() const { return cursor_blink_; }
  bool alternate_screen() const { return altscreen_; }
  int mouse_mode() const { return mouse_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  // The colour is a union, so its kind decides which member may be read. Index 4 gives {4, 0, 0},
  // as the caller's array starts at zero.
  static void fill(VTermColor colour, bool* indexed, uint8_t out[3]) {
    *indexed = VTERM_COLOR_IS_INDEXED(&colour);
    if (*indexed) {
      out[0] = colour.indexed.idx;
    } else {
      out[0] = colour.rgb.red;
      out[1] = colour.rgb.green;
      out[2] = colour.rgb.blue;
    }
  }
  // Static, since libvterm calls plain C functions; `self` is the pointer given with the
  // callbacks. Returning 1 means handled.
  static int on_move_cursor(VTermPos pos, VTermPos, int, void* self) {
    static_cast<VirtualTerminal*>(self)->cursor_ = pos;
    return 1;
  }
  static int on_termprop(VTermProp prop, VTermValue* value, void* self) {
    auto* t = static_cast<VirtualTerminal*>(self);
    // The property decides which member of the value union is valid.
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: t->cursor_visible_ = value->boolean; break;
      case VTERM_PROP_CURSORBLINK: t->cursor_blink_ = value->boolean; break;
      case VTERM_PROP_CURSORSHAPE: t->cursor_shape_ = value->number; break;
      case VTERM_PROP_ALTSCREEN: t->altscreen_ = value->boolean; break;
      case VTERM_PROP_MOUSE: t->mouse_ = value->number; break;
      default: break;
    }
    return 1;
  }

  int rows_, columns_;
  VTerm* vt_;
  // Belongs to `vt_` and is freed with it.
  VTermScreen* screen_;
  VTermPos cursor_{0, 0};
  bool cursor_visible_ = true, cursor_blink_ = false, altscreen_ = false;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  // One of VTERM_PROP_MOUSE_*; 0 is no mouse reporting.
  int mouse_ = 0;
};

}  // namespace pigmento::terminal::testing
