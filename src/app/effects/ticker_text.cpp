// The ticker's text: 14 blanks that clear the ticker row once, then the
// message, kept in three scrambled pieces.
#include "app/display/text_output.h"
#include "app/effects/effects.h"

namespace app {

namespace {

constexpr uint8_t LeadingBlanks = 14;

// Scrambled with ScrambleKey.
// "Pick a colour pair with the arrows or the mouse ... " (52)
constexpr char TickerPiece1[] =
    "\xF7\xCE\xC4\xCC\x87\xC6\x87\xC4\xC8\xCB\xC8\xD2\xD5\x87\xD7\xC6\xCE\xD5\x87\xD0\xCE\xD3\xCF"
    "\x87\xD3\xCF\xC2\x87\xC6\xD5\xD5\xC8\xD0\xD4\x87\xC8\xD5\x87\xD3\xCF\xC2\x87\xCA\xC8\xD2\xD4"
    "\xC2\x87\x89\x89\x89\x87";
// "PgUp and PgDn step the border, Alt-B switches blink ... " (56)
constexpr char TickerPiece2[] =
    "\xF7\xC0\xF2\xD7\x87\xC6\xC9\xC3\x87\xF7\xC0\xE3\xC9\x87\xD4\xD3\xC2\xD7\x87\xD3\xCF\xC2\x87"
    "\xC5\xC8\xD5\xC3\xC2\xD5\x8B\x87\xE6\xCB\xD3\x8A\xE5\x87\xD4\xD0\xCE\xD3\xC4\xCF\xC2\xD4\x87"
    "\xC5\xCB\xCE\xC9\xCC\x87\x89\x89\x89\x87";
// "Enter keeps the colours and Esc puts them back ... " (51)
constexpr char TickerPiece3[] =
    "\xE2\xC9\xD3\xC2\xD5\x87\xCC\xC2\xC2\xD7\xD4\x87\xD3\xCF\xC2\x87\xC4\xC8\xCB\xC8\xD2\xD5\xD4"
    "\x87\xC6\xC9\xC3\x87\xE2\xD4\xC4\x87\xD7\xD2\xD3\xD4\x87\xD3\xCF\xC2\xCA\x87\xC5\xC6\xC4\xCC"
    "\x87\x89\x89\x89\x87";

}  // namespace

Text build_ticker_text() {
  Text ticker;
  ticker.append_repeated(' ', LeadingBlanks);
  Text message = Text(TickerPiece1);
  message.append(Text(TickerPiece2));
  message.append(Text(TickerPiece3));
  ticker.append(unscramble(message));
  return ticker;
}

void start_panel_animation(PanelAnimation& animation) {
  animation.ticker = build_ticker_text();
  animation.ticker_index = 1;
  animation.ticker_length = animation.ticker.length;
  animation.last_second = 77;
}

}  // namespace app
