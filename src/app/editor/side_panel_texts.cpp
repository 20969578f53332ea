// The 24 lines of the side panel (columns 65-80 of rows 1-24).
#include "app/display/text_output.h"
#include "app/editor/editor_texts.h"
#include "app/editor/screen_texts.h"
#include "app/startup/app_state.h"

namespace app {

namespace {

// Rows 10-12, 13 characters each, written in yellow on cyan.
Text middle_text(uint8_t row) {
  // The bytes go back still scrambled, so side_panel_line has to unscramble them; it also adds the
  // blank that brings 13 characters up to the 14 between the frame lines.
  switch (row) {
    case 10: return lit("\xE4\xC8\xC9\xD4\xC8\xCB\xC2\x87\xD3\xCE\xC9\xD3\xD4");  // Console tints
    case 11: return lit("\x87\xC1\xC8\xD5\x87\xF1\xE0\xE6\x87\xF7\xE4\xD4\x87");  // " for VGA PCs "
    default: return lit("\x8A\x8A\x87\xD0\xC2\xCB\xC4\xC8\xCA\xC2\x87\x8A\x8A");  // -- welcome --
  }
}

// Rows 16-22, the panel's full width with its frame, stored scrambled.
Text lower_line(uint8_t row) {
  // The frame characters are scrambled with the rest, so the caller unscrambles the whole
  // 16-character line and must not pass it to framed. The default branch serves row 22.
  switch (row) {
    case 16:  // ║ Paint your   ║
      return lit("\x1D\x87\xF7\xC6\xCE\xC9\xD3\x87\xDE\xC8\xD2\xD5\x87\x87\x87\x1D");
    case 17:  // ║ DOS prompt   ║
      return lit("\x1D\x87\xE3\xE8\xF4\x87\xD7\xD5\xC8\xCA\xD7\xD3\x87\x87\x87\x1D");
    case 18:  // ║ in any of 128║
      return lit("\x1D\x87\xCE\xC9\x87\xC6\xC9\xDE\x87\xC8\xC1\x87\x96\x95\x9F\x1D");
    case 19:  // ║ colour pairs ║
      return lit("\x1D\x87\xC4\xC8\xCB\xC8\xD2\xD5\x87\xD7\xC6\xCE\xD5\xD4\x87\x1D");
    case 20:  // ║ and 64 tints ║
      return lit("\x1D\x87\xC6\xC9\xC3\x87\x91\x93\x87\xD3\xCE\xC9\xD3\xD4\x87\x1D");
    case 21:  // ║ ░▒▓██████▓▒░ ║
      return lit("\x1D\x87\x17\x16\x15\x7C\x7C\x7C\x7C\x7C\x7C\x15\x16\x17\x87\x1D");
    default:  // ║ ♥ enjoy it! ♥║
      return lit("\x1D\x87\xA4\x87\xC2\xC9\xCD\xC8\xDE\x87\xCE\xD3\x86\x87\xA4\x1D");
  }
}

// "║", 14 characters, "║".
Text framed(const Text& inside) {
  // Nothing is padded or cut here: the inside must fill exactly 14 columns, or the right frame
  // line misses column 80.
  Text line;
  line.append(cp437::DoubleVertical);
  line.append(inside);
  line.append(cp437::DoubleVertical);
  return line;
}

// Row 24 reuses the run of 14 horizontals, positions 2-15, so a change of width here reaches the
// bottom line as well.
Text top_line() {
  Text line;
  line.append(cp437::DoubleTopLeft);
  line.append_repeated(cp437::DoubleHorizontal, 14);
  line.append(cp437::DoubleTopRight);
  return line;
}

// Row 8: the title word with a colour for each letter, then the version.
Text title_line() {
  // Colour switches take no column, so the width is 1 + 2 + 6 + 6 + 1 = 16. The letters land on
  // columns 68-73 and the version on 75-77, within the ten cells whose colours march_title_colours
  // shifts; moving the text means changing the constants there too.
  static constexpr uint8_t Letters[6] = {'T', 'I', 'N', 'T', 'S', '!'};
  static constexpr uint8_t Colours[6] = {11, 9, 10, 14, 12, 14};
  Text line;
  line.append(cp437::DoubleVertical);
  line.append("  ");
  for (int i = 0; i < 6; ++i) {
    line.append(colour_switch(Colours[i], 2));
    line.append(Letters[i]);
  }
  line.append(colour_switch(15, 2));
  line.append(" 3.1  ");
  line.append(cp437::DoubleVertical);
  return line;
}

}  // namespace

Text side_panel_line(uint8_t line) {
  switch (line) {
    case 1: return top_line();
    // The logo, in block characters.
    case 2: return lit("\xBA\xDB   \xDE \xDB\xDB\xDD  \xDB  \xBA");   // ║█   ▐ ██▌  █  ║
    case 3: return lit("\xBA\xDE\xDD  \xDD\xDE  \xDB \xDE \xDD \xBA");  // ║▐▌  ▌▐  █ ▐ ▌ ║
    case 4: return lit("\xBA \xDB \xDE \xDE \xDC\xDC \xDB \xDE \xBA");  // ║ █ ▐ ▐ ▄▄ █ ▐ ║
    case 5: return lit("\xBA \xDE\xDD\xDD \xDE  \xDB\xDE\xDB\xDF\xDF\xDD\xBA");  // ║ ▐▌▌ ▐  █▐█▀▀▌║
    case 6: return lit("\xBA  \xDB   \xDB\xDB\xDD\xDB\xDD  \xDB\xBA");  // ║  █   ██▌█▌  █║
    case 7:
    case 9:
    case 15: return framed(app_state.blank_line.slice(1, 14));
    case 8: return title_line();
    case 10:
    case 11:
    case 12: {
      // Row 12's text is only a start: each ticker_step shifts columns 66-79 one cell to the left,
      // so after 14 steps nothing of it is left.
      Text text;
      text.append(cp437::DoubleVertical);
      text.append(colour_switch(14, 3));
      text.append(unscramble(middle_text(line)));
      text.append(colour_switch(15, 3));
      text.append(" ");
      text.append(cp437::DoubleVertical);
      return text;
    }
    case 13: {
      Text text;
      text.append(cp437::DoubleVertical);
      text.append(colour_switch(12, 4));
      text.append_repeated(' ', 14);
      text.append(colour_switch(15, 4));
      text.append(cp437::DoubleVertical);
      return text;
    }
    // The eight characters from one cent sign to the other stand in columns 69-76, exactly where
    // show_clock writes the time on the first pass.
    case 14: return lit("\xBA-=<\x9B$TIME$\x9B>=-\xBA");  // ║-=<¢$TIME$¢>=-║
    // Row 23 repeats row 21, so the shaded bar stands both above and below row 22.
    case 23: return unscramble(lower_line(21));
    case 24: {
      Text text;
      text.append(cp437::DoubleBottomLeft);
      text.append(top_line().slice(2, 14));
      text.append(cp437::DoubleBottomRight);
      return text;
    }
    default: return unscramble(lower_line(line));  // 16-22
  }
}

}  // namespace app
