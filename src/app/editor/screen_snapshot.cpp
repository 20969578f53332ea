// ScreenSnapshots: the first 4000 bytes (rows 1-25) or 8000 bytes (the whole
// 80 x 50 screen) of text video memory, characters and attributes together,
// kept in a memory block for the length of one command.
#include "app/display/console.h"
#include "app/editor/editor.h"
#include "pc/pc.h"

namespace app {

uint16_t save_screen(uint16_t size) {
  const uint16_t block = take_block(size);
  pc::copy_far(block, 0, pc::TextVideoSegment, 0, size);
  return block;
}

// Puts the snapshot back whole and gives its block back: it is used once.
void restore_screen(uint16_t block, uint16_t size) {
  pc::copy_far(pc::TextVideoSegment, 0, block, 0, size);
  give_back_block(block, size);
}

}  // namespace app
