// Temporary definitions so the program links while the line editor is written.
// Deleted in the commit that brings the real ones.
#include "app/lineedit/line_editor.h"

namespace app {
void edit_line(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, bool, uint8_t&, bool, FieldText&,
               EditTerminator& terminator) {
  terminator = 27;
}
}  // namespace app
