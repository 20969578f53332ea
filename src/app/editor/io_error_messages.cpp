// The I/O error report of the save dialogue: " ERROR! " and the error in
// words, then the buzz.
#include "app/display/console.h"
#include "app/display/sound.h"
#include "app/editor/editor.h"
#include "app/editor/editor_texts.h"

namespace app {

namespace {

// Every message is 23 characters long; false for numbers without one.
bool io_error_message(uint8_t code, Text& message) {
  switch (code) {
    case 2: message = lit("Invalid filename       "); return true;
    case 3: message = lit("No Such Path           "); return true;
    case 5: message = lit("File Access Denied     "); return true;
    case 100: message = lit("Disk Read Error        "); return true;
    case 101: message = lit("Disk Write Error       "); return true;
    case 150: message = lit("Disk is Write-Protected"); return true;
    case 152: message = lit("Drive Not Ready        "); return true;
    case 156: message = lit("Disk Seek Error        "); return true;
    case 158: message = lit("Sector Not Found       "); return true;
    case 162: message = lit("Hardware Failure       "); return true;
    default: return false;
  }
}

}  // namespace

void show_io_error(uint8_t code) {
  set_text_colour(140);  // blinking light red
  write_text(lit(" ERROR! "));
  set_text_colour(15);
  Text message;
  if (io_error_message(code, message)) {
    write_text(message);
  } else {
    write_text(lit("Run-time error number "));  // 22 characters, then the number
    write_number(code, 0);
  }
  error_buzz();
  set_text_colour(14);
}

}  // namespace app
