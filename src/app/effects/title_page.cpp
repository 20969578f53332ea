// The title page, drawn into the off-screen area behind the visible 80 x 50
// page while the screen is dark, and the intro that slides it away one scan
// line per frame to reveal the main screen.
#include "app/display/adapter.h"
#include "app/display/console.h"
#include "app/display/text_output.h"
#include "app/effects/effects.h"

#include "pc/pc.h"

namespace app {

namespace {

constexpr uint16_t OffscreenStart = 8000;  // row 1 of the off-screen area
constexpr uint16_t OffscreenCells = 4000;  // 80 x 50
constexpr uint16_t NoiseChunkCells = 80;   // one row at a time goes out to video memory
constexpr uint8_t LightShade = 176;        // then 177 medium, 178 dark
constexpr uint8_t FullBlock = 219;
constexpr uint8_t BoxForeground = 14;      // yellow

// Scrambled with ScrambleKey.
// "-=<*  P I G M E N T O   3.1  *>=-" (33)
constexpr char TitleLine1[] =
    "\x8A\x9A\x9B\x8D\x87\x87\xF7\x87\xEE\x87\xE0\x87\xEA\x87\xE2\x87\xE9\x87\xF3\x87\xE8\x87\x87"
    "\x87\x94\x89\x96\x87\x87\x8D\x99\x9A\x8A";
// " Sets the palette, the border, the blink switch and the console colours " (72)
constexpr char TitleLine2[] =
    "\x87\xF4\xC2\xD3\xD4\x87\xD3\xCF\xC2\x87\xD7\xC6\xCB\xC2\xD3\xD3\xC2\x8B\x87\xD3\xCF\xC2\x87"
    "\xC5\xC8\xD5\xC3\xC2\xD5\x8B\x87\xD3\xCF\xC2\x87\xC5\xCB\xCE\xC9\xCC\x87\xD4\xD0\xCE\xD3\xC4"
    "\xCF\x87\xC6\xC9\xC3\x87\xD3\xCF\xC2\x87\xC4\xC8\xC9\xD4\xC8\xCB\xC2\x87\xC4\xC8\xCB\xC8\xD2"
    "\xD5\xD4\x87";
// "A key press slides it away." (27)
constexpr char TitleLine3[] =
    "\xE6\x87\xCC\xC2\xDE\x87\xD7\xD5\xC2\xD4\xD4\x87\xD4\xCB\xCE\xC3\xC2\xD4\x87\xCE\xD3\x87\xC6"
    "\xD0\xC6\xDE\x89";

// Intro: display start in scan lines, from the off-screen area's first row
// (50 rows of 8 lines) back to the top of video memory.
constexpr int16_t IntroStart = 400;

}  // namespace

void draw_title_page() {
  // Shade noise in every cell: character, then foreground 0-14, then
  // background 0-6, drawn in that order cell by cell.
  uint8_t cells[2 * NoiseChunkCells];
  for (uint16_t done = 0; done < OffscreenCells; done = uint16_t(done + NoiseChunkCells)) {
    for (uint16_t k = 0; k < NoiseChunkCells; ++k) {
      cells[2 * k] = uint8_t(LightShade + random_below(3));
      const uint8_t foreground = uint8_t(random_below(15));
      const uint8_t background = uint8_t(random_below(7));
      cells[2 * k + 1] = uint8_t(foreground + 16 * background);
    }
    pc::copy_to_far(pc::TextVideoSegment, uint16_t(OffscreenStart + 2 * done), cells, sizeof cells);
  }

  // The box over rows 3-10, columns 3-78, on one random background.
  const uint8_t b = uint8_t(random_below(7));
  Text solid;
  solid.append_repeated(FullBlock, 76);
  Text side;
  side.append(FullBlock);
  side.append_repeated(' ', 74);
  side.append(FullBlock);
  put_offscreen_text(3, 3, BoxForeground, b, solid);
  for (uint8_t row = 4; row <= 9; ++row) put_offscreen_text(3, row, BoxForeground, b, side);
  put_offscreen_text(3, 10, BoxForeground, b, solid);

  put_offscreen_text(25, 5, BoxForeground, b, unscramble(Text(TitleLine1)));
  put_offscreen_text(5, 7, BoxForeground, b, unscramble(Text(TitleLine2)));
  put_offscreen_text(28, 8, BoxForeground, b, unscramble(Text(TitleLine3)));
}

void intro_scroll() {
  set_display_start(IntroStart);
  set_screen_refresh(1);
  // One scan line per frame: each step waits for the retrace, and a step
  // whose work outlasted the retrace still shows in the next frame. The
  // first step shows 400 a second time, so the page stands for a frame.
  for (int16_t n = IntroStart; n >= 0; --n) {
    roll_logo_band();
    step_display_start(uint16_t(n));
    roll_lower_band();
    // A key ends the slide at once; the key stays for the selection loop.
    if (key_pressed()) {
      set_display_start(0);
      return;
    }
  }
}

}  // namespace app
