// Alt-S: the settings as a one-line batch file. The parameter part of the
// settings line is shown for editing, then a file name is asked for (the
// current directory proposed), the file written and DOS errors reported in
// words. The whole screen comes back afterwards.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"
#include "app/lineedit/line_editor.h"
#include "app/startup/app_state.h"
#include "app/startup/settings_line.h"
#include "pc/pc.h"

namespace app {

namespace {

// Save states: go on with the next pass, the last attempt to write failed,
// finished.
constexpr int8_t SaveNextPass = 0;
constexpr int8_t SaveFailed = -1;
constexpr int8_t SaveFinished = 1;

constexpr EditTerminator EditEsc = 27;
constexpr EditTerminator EditUp = -72;
constexpr EditTerminator EditDown = -80;

// DOS services.
constexpr uint16_t GetCurrentDrive = 0x1900;
constexpr uint16_t GetCurrentDirectory = 0x4700;
constexpr uint16_t DirectoryBufferSize = 64;

// Blanks from the cursor's row to the window's last row, 74 columns each;
// the cursor is left at column 1 of its row.
void clear_rows_below() {
  const uint8_t row = cursor_row();
  const uint8_t last = uint8_t(window_bottom() - window_top() + 1);
  for (uint8_t r = row; r <= last; ++r) {
    move_cursor(1, r);
    write_text(app_state.blank_line.slice(1, 74));
  }
  move_cursor(1, row);
}

// Writes the line and ends it, then closes the file. The first failing
// operation gives the result; the file is closed also after a failed write.
uint8_t write_settings_file(const Text& line) {
  file_write_text(line);
  uint8_t result = io_result();
  if (result == 0) {
    file_write_line();
    result = io_result();
  }
  close_file();
  const uint8_t closing = io_result();
  return result != 0 ? result : closing;
}

}  // namespace

FieldText default_save_path() {
  pc::Regs drive_regs;
  drive_regs.ax = GetCurrentDrive;
  pc::interrupt(pc::Vector::Dos, drive_regs);
  const uint8_t drive = drive_regs.al();

  uint8_t directory[DirectoryBufferSize + 1] = {};
  pc::Regs dir_regs;
  dir_regs.ax = GetCurrentDirectory;
  dir_regs.set_dl(uint8_t(drive + 1));  // 1 is A
  pc::interrupt(pc::Vector::Dos, dir_regs, {directory, DirectoryBufferSize, pc::BufferReg::SI});
  if (dir_regs.carry()) directory[0] = 0;

  FieldText path;
  path.append(uint8_t('A' + drive));
  path.append(":\\");
  uint8_t length = 0;
  while (length < DirectoryBufferSize && directory[length] != 0) ++length;
  path.append(directory, length);
  if (length != 0) path.append('\\');
  return path;
}

void ask_file_name(FieldText& name, EditTerminator& terminator) {
  set_cursor_shape(CursorBlock);
  set_text_colour(14);
  move_cursor(1, 5);
  write_centred(lit("\xE4nter\x11\xD9 the filename to store the Settings above."));
  write_centred(lit("If no extension is given, extension \".BAT\" is assumed."));
  write_centred(lit("{\xEExample: B:\\PROG\\Tints.BAT}"));
  write_centred(lit("(Ctrl-E then \xE4nter\x11\xD9 or Esc to cancel)"));
  edit_line(2, 10, 74, 15, 2, true, app_state.insert_mode, true, name, terminator);
  // A dot anywhere, in a directory too, counts as an extension.
  if (!name.empty() && name.find('.') == 0) name.append(".BAT");
  set_cursor_shape(CursorHidden);
}

void store_settings(const FieldText& name, const Text& line, int8_t& state) {
  AppState& s = app_state;
  set_text_colour(11);
  write_line();
  write_line();
  // Clears what an earlier attempt left below the field as well.
  clear_rows_below();
  write_text(lit("Storing Settings in "));
  set_text_colour(10);
  write_text(name);
  write_line();
  set_text_colour(11);

  create_text_file(name);
  s.save_io_result = io_result();
  if (s.save_io_result == 0) s.save_io_result = write_settings_file(line);
  if (s.save_io_result != 0) {
    show_io_error(s.save_io_result);
    state = SaveFailed;
    return;
  }
  write_text(lit(" Done..."));
  write_line();
  wait_ms(777);
  state = SaveFinished;
}

void save_settings() {
  AppState& s = app_state;
  s.saved_screen = save_screen(8000);
  draw_dialogue_frame();
  show_editing_help();
  set_window(3, 33, 78, 48);
  set_colours(14, 2);
  clear_window();

  FieldText name = default_save_path();
  FieldText params;
  int8_t state = SaveNextPass;
  while (state <= SaveNextPass) {
    EditTerminator terminator = 0;
    if (state == SaveNextPass) {
      params = settings_params();
      set_colours(14, 2);
      move_cursor(1, 1);
      write_centred(lit("\x0F\x0F\x0F Below are the Settings; Edit then Enter\x11\xD9 to Save \x0F\x0F\x0F"));
      edit_line(2, 3, 74, 15, 2, true, s.insert_mode, false, params, terminator);
      if (terminator == EditEsc) {
        state = SaveFinished;
        continue;
      }
    } else {
      state = SaveNextPass;  // the settings as edited before stay
    }
    ask_file_name(name, terminator);
    if (terminator == EditEsc) {
      state = SaveFinished;
    } else if (terminator == EditUp || terminator == EditDown) {
      // Back to the settings line, built anew from the current settings.
    } else if (name.empty()) {
      state = SaveFinished;
    } else {
      store_settings(name, lit("Pigmento ") + params, state);
    }
  }
  restore_screen(s.saved_screen, 8000);
  s.saved_screen = 0;
}

}  // namespace app
