// The colours a terminal shows after the hand-off, which the chart draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/terminal/shown_colours.h"
#include "pc/emu/video_modes.h"

namespace pigmento::terminal {
namespace {

constexpr Rgb kThemeBlue{0x26, 0x8b, 0xd2};
constexpr Rgb kThemeGrey{0xee, 0xe8, 0xd5};
constexpr Rgb kThemeBlack{0x07, 0x36, 0x42};
constexpr Rgb kThemeFg{0x83, 0x94, 0x96}, kThemeBg{0x00, 0x2b, 0x36};
constexpr Rgb kVgaBlue{0x00, 0x00, 0xaa}, kVgaGrey{0xaa, 0xaa, 0xaa}, kVgaBlack{0, 0, 0};
constexpr Rgb kDac36{0xff, 0x00, 0x00};  // DAC entry 36 of the colour text mode: bright red

// The adapter as the BIOS sets the colour text mode up, with some
// registers moved: (attribute colour, palette value).
AdapterColours adapter_with(std::vector<std::pair<int, uint8_t>> moved) {
  const ::emu::VideoMode& mode = *::emu::find_video_mode(3);
  std::vector<uint8_t> dac(768);
  for (int c = 0; c < 256; ++c) ::emu::default_dac_colour(mode, c, dac[3 * c], dac[3 * c + 1], dac[3 * c + 2]);
  uint8_t palette[16];
  std::copy(::emu::DefaultColourPalette.begin(), ::emu::DefaultColourPalette.end(), palette);
  for (auto [c, value] : moved) palette[c] = value;
  return adapter_colours(palette, dac.data());
}

TerminalTheme solarized() {
  TerminalTheme theme;
  theme.colour[0] = kThemeBlack;
  theme.colour[4] = kThemeBlue;
  theme.colour[7] = kThemeGrey;
  theme.foreground = kThemeFg;
  theme.background = kThemeBg;
  return theme;
}

TEST(ShownColours, EachColourAsTheTerminalShowsItAfterTheHandoff) {
  const struct {
    const char* what;
    std::vector<std::pair<int, uint8_t>> moved;  // registers off their BIOS value
    TerminalTheme theme;
    bool vga;
    std::optional<ConsolePair> pair;
    Rgb blue, grey, foreground, background;  // ANSI 4 and 7, the default colours
  } kCases[] = {
      {"BIOS values: the theme's colours", {}, solarized(), false, {}, kThemeBlue, kThemeGrey, kThemeFg, kThemeBg},
      {"a theme that said nothing: the VGA's", {}, {}, false, {}, kVgaBlue, kVgaGrey, kVgaGrey, kVgaBlack},
      {"a changed register shows the DAC's colour", {{1, 36}}, solarized(), false, {},
       kDac36, kThemeGrey, kThemeFg, kThemeBg},
      {"--vga-colours: all the VGA's, light grey on black", {}, solarized(), true, {},
       kVgaBlue, kVgaGrey, kVgaGrey, kVgaBlack},
      {"the pair's colours as the palette shows them: grey on the theme's blue", {}, solarized(), false,
       ConsolePair{0x17, 7, 4}, kThemeBlue, kThemeGrey, kThemeGrey, kThemeBlue},
      {"a pair of a changed register", {{1, 36}}, solarized(), false, ConsolePair{0x17, 7, 4},
       kDac36, kThemeGrey, kThemeGrey, kDac36},
      {"a pair with the VGA's colours", {}, solarized(), true, ConsolePair{0x17, 7, 4},
       kVgaBlue, kVgaGrey, kVgaGrey, kVgaBlue},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ShownColours shown = shown_colours(adapter_with(c.moved), c.theme, c.vga, c.pair);
    EXPECT_EQ(shown.colour[4], c.blue);
    EXPECT_EQ(shown.colour[7], c.grey);
    EXPECT_EQ(shown.foreground, c.foreground);
    EXPECT_EQ(shown.background, c.background);
    EXPECT_EQ(shown.colour[12], (Rgb{0x55, 0x55, 0xff})) << "a colour the theme does not say: the VGA's";
  }
}

TEST(TerminalTheme, TheRecordsWordWherePigmentoSetAColourElseTheAnswer) {
  TerminalRecord record;
  record.colour[4] = {true, kDac36, kThemeBlue};       // Pigmento set it: the answer is its own colour
  record.colour[5] = {true, kDac36, std::nullopt};     // set where the terminal never said
  record.background = {true, kDac36, kThemeBg};
  ColourAnswers answers;
  answers.colour[4] = answers.colour[5] = kDac36;
  answers.colour[7] = kThemeGrey;
  answers.background = kDac36;
  const TerminalTheme theme = terminal_theme(record, answers);
  EXPECT_EQ(theme.colour[4], kThemeBlue);
  EXPECT_EQ(theme.colour[5], std::nullopt);
  EXPECT_EQ(theme.colour[7], kThemeGrey);
  EXPECT_EQ(theme.background, kThemeBg);
  EXPECT_EQ(theme.foreground, std::nullopt);
  // rxvt-unicode says its default colours only as palette colours.
  ColourAnswers urxvt;
  urxvt.colour[15] = Rgb{0xff, 0xff, 0xff};
  urxvt.colour[7] = kThemeGrey;
  EXPECT_EQ(terminal_theme({}, urxvt, OwnDefaults{15, 7}).foreground, (Rgb{0xff, 0xff, 0xff}));
  EXPECT_EQ(terminal_theme({}, urxvt, OwnDefaults{15, 7}).background, kThemeGrey);
  EXPECT_EQ(terminal_theme({}, urxvt, OwnDefaults{15, -1}).background, std::nullopt);
  // The record's overload: its word alone.
  const ShownColours shown = shown_colours(adapter_with({}), record, false, std::nullopt);
  EXPECT_EQ(shown.colour[4], kThemeBlue);
  EXPECT_EQ(shown.background, kThemeBg);
}

}  // namespace
}  // namespace pigmento::terminal
