// INT 10h: a table from AH (and AL, or BL for AH=12h) to the service.
#include "pc/emu/video_bios.h"

namespace emu {

namespace {


constexpr int Any = -1;

struct VideoService {
  uint8_t ah;
  int sub;  // AL, or BL for AH=12h; Any for services without sub-functions
  void (*run)(Call&);
};

constexpr VideoService Services[] = {
    {0x00, Any, video::set_mode},                // set video mode
    {0x01, Any, video::set_cursor_shape},        // set text-mode cursor shape
    {0x02, Any, video::set_cursor_position},     // set cursor position
    {0x03, Any, video::get_cursor},              // get cursor position and shape
    {0x05, Any, video::select_page},             // select active display page
    {0x06, Any, video::scroll_up},               // scroll up window
    {0x07, Any, video::scroll_down},             // scroll down window
    {0x08, Any, video::read_cell},               // read character and attribute at cursor
    {0x09, Any, video::write_cells},             // write character and attribute at cursor
    {0x0A, Any, video::write_characters},        // write character only at cursor
    {0x0E, Any, video::teletype},                // teletype output
    {0x0F, Any, video::get_mode},                // get current video mode
    {0x10, 0x00, video::set_palette_register},   // set single palette register
    {0x10, 0x01, video::set_overscan},           // set border (overscan) colour
    {0x10, 0x02, video::set_palette_set},        // set all palette registers and border
    {0x10, 0x03, video::set_blink},              // toggle intensity/blinking bit
    {0x10, 0x07, video::get_palette_register},   // get single palette register
    {0x10, 0x08, video::get_overscan},           // read overscan register
    {0x10, 0x09, video::get_palette_set},        // read all palette registers and overscan
    {0x10, 0x10, video::set_dac_colour},         // set individual DAC register
    {0x10, 0x12, video::set_dac_block},          // set block of DAC registers
    {0x10, 0x15, video::get_dac_colour},         // read individual DAC register
    {0x10, 0x17, video::get_dac_block},          // read block of DAC registers
    {0x10, 0x18, video::set_dac_mask},           // set PEL mask
    {0x10, 0x19, video::get_dac_mask},           // read PEL mask
    {0x11, 0x11, video::load_font_8x14},         // load ROM 8x14 font and recalculate
    {0x11, 0x12, video::load_font_8x8},          // load ROM 8x8 font and recalculate
    {0x11, 0x14, video::load_font_8x16},         // load ROM 8x16 font and recalculate
    {0x12, 0x10, video::ega_information},        // get EGA information
    {0x12, 0x30, video::select_scan_lines},      // select vertical resolution
    {0x12, 0x31, video::palette_loading},        // default palette loading on mode set
    {0x12, 0x32, video::video_addressing},       // video addressing
    {0x12, 0x33, video::grey_summing},           // grey-scale summing
    {0x12, 0x34, video::cursor_emulation},       // cursor emulation
    {0x12, 0x36, video::screen_refresh},         // video refresh control
    {0x1A, Any, video::display_combination},     // display combination code
    {0x1B, Any, video::state_information},       // functionality and state information
};

}  // namespace

void video_interrupt(Call& call) {
  const uint8_t ah = call.r.ah();
  const int sub = ah == 0x12 ? call.r.bl() : call.r.al();
  for (const VideoService& service : Services) {
    if (service.ah == ah && (service.sub == Any || service.sub == sub)) return service.run(call);
  }
  // A service the BIOS does not have: registers as they were.
}

}  // namespace emu
