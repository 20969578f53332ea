// The terminal's colours after a run: which colours and default colours are
// sent, what is asked first, and what the terminal's record keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/terminal/colour_handoff.h"
#include "pc/emu/video_modes.h"
#include "virtual_terminal.h"

namespace pigmento::terminal {
namespace {

// Checks what is sent to a terminal so that it shows the colours a run left behind.
// `handoff_questions` takes a request and the terminal's record and says what to ask;
// `colour_handoff` takes the same two and the answers, and returns the bytes to send and a new
// record. The tests fill these structures by hand and compare bytes and record with what is
// expected. Several pass the returned record to the next call, as a later run would. Other tests
// cover the helpers that supply parts of a request, such as `adapter_colours` and `console_pair`.
constexpr Rgb kPurple{0x55, 0x00, 0xaa};  // DAC entry 33 of the colour text mode
constexpr Rgb kTheme{0x12, 0x34, 0x56};   // what the user's theme shows
// The three colours differ from one another and from the sixteen in `kVga`, so a value taken from
// the wrong source shows up in the expected bytes.
constexpr Rgb kOther{0x99, 0x88, 0x77};
// The VGA's colours at the BIOS's palette, by ANSI index.
constexpr Rgb kVga[16] = {{0, 0, 0},          {0xaa, 0, 0},       {0, 0xaa, 0},       {0xaa, 0x55, 0},
                          {0, 0, 0xaa},       {0xaa, 0, 0xaa},    {0, 0xaa, 0xaa},    {0xaa, 0xaa, 0xaa},
                          {0x55, 0x55, 0x55}, {0xff, 0x55, 0x55}, {0x55, 0xff, 0x55}, {0xff, 0xff, 0x55},
                          {0x55, 0x55, 0xff}, {0xff, 0x55, 0xff}, {0x55, 0xff, 0xff}, {0xff, 0xff, 0xff}};

std::vector<uint8_t> graded_dac() {
  // Holds 256 entries of three 6-bit values. Entry i is i, 2i and 3i, each modulo 64, so
  // neighbouring entries differ and a wrong index is noticed; entries 64 apart are equal and
  // cannot be told from each other.
  std::vector<uint8_t> dac(768);
  for (int i = 0; i < 256; ++i) {
    dac[3 * i] = uint8_t(i & 63);
    dac[3 * i + 1] = uint8_t((i * 2) & 63);
    dac[3 * i + 2] = uint8_t((i * 3) & 63);
  }
  return dac;
}

TEST(AdapterColours, RegistersOffTheirBiosValueSetTheDacColourAtTheirAnsiIndex) {
  auto dac = graded_dac();
  uint8_t palette[16];
  std::copy(::emu::DefaultColourPalette.begin(), ::emu::DefaultColourPalette.end(), palette);
  EXPECT_EQ(adapter_colours(palette, dac.data()).colour[4], std::nullopt) << "BIOS values: the terminal's own";
  // Palette registers are indexed by attribute colour, the result by ANSI colour. The two orders
  // swap the bits for red and blue: 1 (0001) becomes 4 (0100), and 12 (1100) becomes 9 (1001).
  palette[1] = 33;  // attribute colour 1, blue: ANSI colour 4
  palette[12] = 0;  // light red: ANSI 9
  // The expected bytes below match widening each 6-bit value v to v x 4 + v / 16: 33 gives 132 + 2
  // = 134, or 0x86.
  AdapterColours c = adapter_colours(palette, dac.data());
  // DAC 33 = (33, 2, 35) in 6 bits: 0x86, 0x08, 0x8e.
  EXPECT_EQ(c.colour[4], (Rgb{0x86, 0x08, 0x8e}));
  EXPECT_EQ(c.colour[9], (Rgb{0, 0, 0}));
  // The other fourteen registers hold their BIOS value and must stay empty, which is how a caller
  // sees that a colour is left to the terminal.
  EXPECT_EQ(std::count_if(std::begin(c.colour), std::end(c.colour), [](auto& o) { return o.has_value(); }), 2);
}

TEST(ConsolePair, TheAttributesColoursAsAnsiIndices) {
  struct {
    uint8_t attribute;
    // With blinking on, bit 7 of the attribute is the blink bit and the background has three bits;
    // with it off, the background has four. So 0x9E has background 1, ANSI 4, when blinking is on
    // and background 9, ANSI 12, when it is off.
    bool blink;
    int fg, bg;  // -1: no pair, the terminal's own default colours
  } cases[] = {
      {0x1E, true, 11, 4}, {0x9E, true, 11, 4}, {0x9E, false, 11, 12},
      {0x07, true, -1, -1}, {0x87, true, -1, -1}, {0x87, false, 7, 8}, {0x70, true, 0, 7},
  };
  for (auto& c : cases) {
    auto pair = console_pair(c.attribute, c.blink);
    SCOPED_TRACE(int(c.attribute));
    // No pair is expected for light grey on black, which is 0x07 and also 0x87 while bit 7 means
    // blinking. Without blinking 0x87 has background 8 and so is a pair.
    ASSERT_EQ(pair.has_value(), c.fg >= 0);
    if (!pair) continue;
    EXPECT_EQ(pair->foreground, c.fg);
    EXPECT_EQ(pair->background, c.bg);
  }
}

TEST(PaletteProtocol, ByTerminalName) {
  EXPECT_EQ(palette_protocol_for("linux"), PaletteProtocol::kLinux);
  EXPECT_EQ(palette_protocol_for("dumb"), PaletteProtocol::kNone);
  // A null name, as `getenv` gives for an unset variable, is accepted and means no protocol.
  EXPECT_EQ(palette_protocol_for(nullptr), PaletteProtocol::kNone);
  EXPECT_EQ(palette_protocol_for("xterm-256color"), PaletteProtocol::kXterm);
  EXPECT_EQ(palette_protocol_for("tmux-256color"), PaletteProtocol::kXterm);
}

TEST(OwnDefaults, RxvtUnicodeSaysWhichPaletteColoursItsDefaultColoursAre) {
  const struct {
    const char* term;
    const char* colorfgbg;
    // Foreground and background as palette indices, -1 where not known. The first field of the
    // string gives the foreground and the last the background, so `15;0` and `15;default;0` mean
    // the same; `default` and numbers above 15 give -1.
    OwnDefaults own;
  } kCases[] = {
      {"rxvt-unicode-256color", "0;default;15", {0, 15}},  // its own: black on white
      {"rxvt-unicode", "15;default;0", {15, 0}},
      {"rxvt-unicode", "15;0", {15, 0}},
      {"rxvt-unicode", "9;default", {9, -1}},  // -bg #123456: no palette colour
      {"rxvt-unicode", "default;default", {-1, -1}},
      {"rxvt-unicode", "99;16", {-1, -1}},
      {"rxvt-unicode", "", {-1, -1}},
      {"rxvt-unicode", nullptr, {-1, -1}},
      {"xterm-256color", "0;default;15", {-1, -1}},  // inherited from an rxvt that started it: not this one's
  };
  for (const auto& c : kCases) {
    // The null test keeps a null pointer out of the string concatenation, where it would be
    // undefined behaviour.
    SCOPED_TRACE(std::string(c.term) + " " + (c.colorfgbg ? c.colorfgbg : "(unset)"));
    EXPECT_EQ(own_defaults_said(c.term, c.colorfgbg), c.own);
  }
}

// rxvt-unicode takes OSC 10/11 and says none of its colours: the pair is set
// all the same, and what it started with is known from the palette colours
// COLORFGBG names, which it answers; TT gives them back.
TEST(ColourHandoff, RxvtUnicodesDefaultColoursComeBackAsThePaletteColoursItNames) {
  HandoffRequest request;
  request.pair = ConsolePair{0x1E, 11, 4};
  request.defaults = true;
  request.own_defaults = {0, 15};
  const ColourQuestions q = handoff_questions(request, {});
  // Colours 11 and 4 are needed to show the pair, 0 and 15 to know what the terminal's own default
  // colours were.
  EXPECT_TRUE(q.colour[0] && q.colour[15] && q.colour[11] && q.colour[4]);
  ColourAnswers urxvt;  // its palette only
  urxvt.colour[0] = Rgb{0, 0, 0};
  urxvt.colour[15] = Rgb{255, 255, 255};
  urxvt.colour[11] = Rgb{255, 255, 0};
  urxvt.colour[4] = Rgb{0, 0, 205};
  const Handoff set = colour_handoff(request, {}, urxvt);
  EXPECT_EQ(set.bytes, "\x1b]10;rgb:ff/ff/00\x1b\\\x1b]11;rgb:00/00/cd\x1b\\") << "the accepted pair is shown";
  request.pair.reset();
  // The answers are empty here, so black and white can come only from the record of the first
  // call, which has to keep them. Asking for `defaults` with no pair means giving the own colours
  // back.
  EXPECT_EQ(colour_handoff(request, set.record, {}).bytes,
            "\x1b]10;rgb:00/00/00\x1b\\\x1b]11;rgb:ff/ff/ff\x1b\\\x1b[0m")
      << "its own, black on white, back";
  request.pair = ConsolePair{0x1E, 11, 4};
  request.own_defaults = {9, -1};  // started with -fg red -bg '#123456'
  urxvt.colour[9] = Rgb{255, 0, 0};
  const Handoff unknown = colour_handoff(request, {}, urxvt);
  // Index 9 has an answer, so the foreground's own colour is known to be red; index -1 points to
  // no palette colour, so nothing can be recorded for the background.
  EXPECT_EQ(unknown.record.foreground.own, (Rgb{255, 0, 0}));
  EXPECT_EQ(unknown.record.background.own, std::nullopt) << "not known: OSC 111, which it ignores, is all there is";
}

// One run's hand-off on an xterm-like terminal.
struct XtermCase {
  // The table below uses designated initialisers, which C++ accepts only in the order of
  // declaration, so a member moved here has to move in the cases too.
  const char* what = nullptr;
  // The request: colours the run left set (ANSI index, colour), which it
  // changed, the console's pair (-1: none) and whether it moved.
  std::vector<std::pair<int, Rgb>> set{};
  // Separate from `set`: a colour listed here but not there went back to its BIOS value, and one
  // in `set` but not here was not changed by this run.
  std::vector<int> changed{};
  int pair_fg = -1, pair_bg = -1;
  bool defaults = false;
  // What the terminal's record says Pigmento set before (index, shown, own).
  std::vector<std::tuple<int, Rgb, std::optional<Rgb>>> record{};
  std::optional<std::pair<Rgb, std::optional<Rgb>>> record_defaults{};  // shown fg = bg, own
  // When the run itself did not move the pair, these numbers are what is compared with the
  // request: the same pair leaves the default colours alone, another one sets them again.
  std::pair<int, int> record_pair{-1, -1};  // the pair they were set from
  // The terminal's answers (index, colour); default colours.
  std::vector<std::pair<int, Rgb>> answers{};
  std::optional<Rgb> answer_fg{}, answer_bg{};
  // Expected.
  std::vector<int> asked{};
  bool ask_defaults = false;
  std::string bytes{};
  std::vector<std::tuple<int, Rgb, std::optional<Rgb>>> record_after{};
  bool defaults_recorded = false;
};

// A colour is asked if the run changed it, if request and record disagree about it, or if it
// belongs to a pair about to be set. When a colour is to go back, an answer that differs from the
// record's `shown` makes the entry be dropped with nothing sent, while no answer leaves the record
// in force. The bytes keep one order: palette colours, foreground, background, then `ESC [0m`
// where default colours are given back.
const XtermCase kXtermCases[] = {
    {.what = "a run that changed nothing sends nothing and asks nothing"},
    {.what = "a register set for the first time: its own colour is asked and kept",
     .set = {{4, kPurple}}, .changed = {4}, .answers = {{4, kTheme}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:55/00/aa\x1b\\", .record_after = {{4, kPurple, kTheme}}},
    {.what = "a terminal that does not answer: set all the same, its own colour unknown",
     .set = {{4, kPurple}}, .changed = {4},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:55/00/aa\x1b\\", .record_after = {{4, kPurple, std::nullopt}}},
    {.what = "set again: the colour it had before Pigmento is still the own one",
     .set = {{4, kOther}}, .changed = {4}, .record = {{4, kPurple, kTheme}}, .answers = {{4, kPurple}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:99/88/77\x1b\\", .record_after = {{4, kOther, kTheme}}},
    {.what = "back to its BIOS value: the own colour is set back (rxvt-unicode ignores OSC 104)",
     .changed = {4}, .record = {{4, kPurple, kTheme}}, .answers = {{4, kPurple}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:12/34/56\x1b\\"},
    {.what = "back to its BIOS value where the terminal never said its own colour: OSC 104",
     .changed = {4}, .record = {{4, kPurple, std::nullopt}},
     .asked = {4}, .bytes = "\x1b]104;4\x1b\\"},
    {.what = "back to its BIOS value in a terminal where Pigmento never set it: it shows its own",
     .changed = {4}, .answers = {{4, kTheme}}, .asked = {4}},
    {.what = "the terminal shows something else than the record (a new terminal on the device): forgotten",
     .changed = {4}, .record = {{4, kPurple, kOther}}, .answers = {{4, kTheme}}, .asked = {4}},
    {.what = "other colours of the record are kept as they are",
     .set = {{4, kPurple}, {1, kOther}}, .changed = {4}, .record = {{1, kOther, kTheme}}, .answers = {{4, kTheme}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:55/00/aa\x1b\\",
     .record_after = {{1, kOther, kTheme}, {4, kPurple, kTheme}}},
    {.what = "a pair handed over: default colours as the terminal shows the pair's colours",
     .set = {{4, kPurple}}, .pair_fg = 11, .pair_bg = 4, .defaults = true, .record = {{4, kPurple, kTheme}},
     .answers = {{11, kOther}}, .answer_fg = Rgb{0, 0, 0}, .answer_bg = Rgb{255, 255, 255},
     .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:55/00/aa\x1b\\",
     .record_after = {{4, kPurple, kTheme}}, .defaults_recorded = true},
    {.what = "a pair where the terminal does not say its colours: the VGA's, as the chart drew them",
     .pair_fg = 11, .pair_bg = 4, .defaults = true, .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:ff/ff/55\x1b\\\x1b]11;rgb:00/00/aa\x1b\\", .defaults_recorded = true},
    {.what = "a terminal that does not say its default colours (rxvt-unicode): set all the same",
     .pair_fg = 11, .pair_bg = 4, .defaults = true, .answers = {{11, kOther}, {4, kTheme}},
     .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:12/34/56\x1b\\", .defaults_recorded = true},
    {.what = "the default colours follow their pair when the run changes its colours",
     .set = {{4, kPurple}}, .changed = {4}, .pair_fg = 11, .pair_bg = 4,
     .record_defaults = std::pair{kTheme, std::optional<Rgb>(kOther)}, .answers = {{11, kOther}},
     .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]4;4;rgb:55/00/aa\x1b\\\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:55/00/aa\x1b\\",
     .record_after = {{4, kPurple, std::nullopt}}, .defaults_recorded = true},
    {.what = "the terminal's own default colours given back: as it said them",
     .defaults = true, .record_defaults = std::pair{kTheme, std::optional<Rgb>(kOther)}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:99/88/77\x1b\\\x1b[0m"},
    {.what = "... or by OSC 110/111 where it did not say them",
     .defaults = true, .record_defaults = std::pair{kTheme, std::optional<Rgb>()}, .ask_defaults = true,
     .bytes = "\x1b]110\x1b\\\x1b]111\x1b\\\x1b[0m"},
    {.what = "own default colours where Pigmento never set them (rxvt-unicode): the current colours only",
     .defaults = true, .bytes = "\x1b[0m"},
    // What runs in other terminals did to the shared PC: this terminal goes
    // from what it was last given to the PC's state.
    {.what = "a colour another terminal's run set: set here too",
     .set = {{4, kPurple}}, .answers = {{4, kTheme}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:55/00/aa\x1b\\", .record_after = {{4, kPurple, kTheme}}},
    {.what = "a colour another terminal's run gave back: its own back here too",
     .record = {{4, kPurple, kTheme}}, .answers = {{4, kPurple}},
     .asked = {4}, .bytes = "\x1b]4;4;rgb:12/34/56\x1b\\"},
    {.what = "a colour the PC has as this terminal was given it: not touched",
     .set = {{4, kPurple}}, .record = {{4, kPurple, kTheme}}, .record_after = {{4, kPurple, kTheme}}},
    {.what = "the pair this terminal was given is the PC's: not touched",
     .pair_fg = 11, .pair_bg = 4, .record_defaults = std::pair{kTheme, std::optional<Rgb>(kOther)},
     .record_pair = {11, 4}, .defaults_recorded = true},
    {.what = "another pair from another terminal's run: the default colours follow it",
     .pair_fg = 11, .pair_bg = 4, .record_defaults = std::pair{kTheme, std::optional<Rgb>(kOther)},
     .record_pair = {15, 4}, .answers = {{11, kOther}, {4, kTheme}}, .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:12/34/56\x1b\\", .defaults_recorded = true},
    {.what = "a pair from another terminal's run where this one has its own: set",
     .pair_fg = 11, .pair_bg = 4, .answers = {{11, kOther}, {4, kTheme}}, .answer_fg = kTheme, .answer_bg = kOther,
     .asked = {4, 11}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:12/34/56\x1b\\", .defaults_recorded = true},
    {.what = "the default colours another terminal's run gave back: given back here too",
     .record_defaults = std::pair{kTheme, std::optional<Rgb>(kOther)}, .record_pair = {11, 4}, .ask_defaults = true,
     .bytes = "\x1b]10;rgb:99/88/77\x1b\\\x1b]11;rgb:99/88/77\x1b\\\x1b[0m"},
};

TEST(ColourHandoff, OnAnXtermLikeTerminal) {
  for (const XtermCase& c : kXtermCases) {
    SCOPED_TRACE(c.what);
    HandoffRequest request;
    // A pair's colour is taken from the colours left set, else from the terminal's answer, else
    // from these. Pair 11 on 4 with nothing set and no answers gives ff/ff/55 on 00/00/aa.
    std::copy(std::begin(kVga), std::end(kVga), request.colours.vga);
    for (auto& [i, rgb] : c.set) request.colours.colour[i] = rgb;
    for (int i : c.changed) request.changed[i] = true;
    // 1Eh is the attribute that belongs to pair 11 on 4, the one pair the cases request; a case
    // with another pair would need its own attribute.
    if (c.pair_fg >= 0) request.pair = ConsolePair{0x1E, c.pair_fg, c.pair_bg};
    request.defaults = c.defaults;
    TerminalRecord record;
    for (auto& [i, shown, own] : c.record) record.colour[i] = {true, shown, own};
    if (c.record_defaults) record.foreground = record.background = {true, c.record_defaults->first, c.record_defaults->second};
    std::tie(record.pair_foreground, record.pair_background) = c.record_pair;
    ColourAnswers answers;
    for (auto& [i, rgb] : c.answers) answers.colour[i] = rgb;
    answers.foreground = c.answer_fg;
    answers.background = c.answer_bg;

    ColourQuestions q = handoff_questions(request, record);
    std::vector<int> asked;
    for (int i = 0; i < 16; ++i)
      if (q.colour[i]) asked.push_back(i);
    // Gathered from 0 upwards, so a case has to list its `asked` colours in rising order, as in 4,
    // 11.
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(q.foreground && q.background, c.ask_defaults);

    Handoff h = colour_handoff(request, record, answers);
    EXPECT_EQ(h.bytes, c.bytes);
    TerminalRecord want;
    for (auto& [i, shown, own] : c.record_after) want.colour[i] = {true, shown, own};
    // Compares all sixteen entries, so one that should have been dropped from the record, or was
    // added by mistake, fails even where the bytes are right.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(h.record.colour[i], want.colour[i]) << "colour " << i;
    EXPECT_EQ(h.record.foreground.set, c.defaults_recorded);
    EXPECT_EQ(h.record.background.set, c.defaults_recorded);
  }
}

TEST(ColourHandoff, DefaultColoursKeepWhatTheTerminalHadBeforeTheFirstPair) {
  HandoffRequest request;
  request.pair = ConsolePair{0x1E, 11, 4};
  request.defaults = true;
  ColourAnswers answers;
  answers.foreground = kTheme;
  answers.background = kOther;
  Handoff first = colour_handoff(request, {}, answers);
  EXPECT_EQ(first.record.foreground.own, kTheme);
  EXPECT_EQ(first.record.background.own, kOther);
  // A second pair: the terminal now shows the first one; its own stay.
  request.pair = ConsolePair{0x1F, 15, 4};
  // Plays a terminal that answers with the first pair, which it now shows. Taking these answers
  // for its own colours would lose the user's theme at the second change.
  answers.foreground = first.record.foreground.shown;
  answers.background = first.record.background.shown;
  Handoff second = colour_handoff(request, first.record, answers);
  EXPECT_EQ(second.record.foreground.own, kTheme);
  EXPECT_EQ(second.record.background.own, kOther);
  request.pair.reset();
  EXPECT_EQ(colour_handoff(request, second.record, {}).bytes, "\x1b]10;rgb:12/34/56\x1b\\\x1b]11;rgb:99/88/77\x1b\\\x1b[0m");
}

// --vga-colours: every colour and the default colours are the VGA's own,
// also at the BIOS's values, in this terminal and later runs there, until a
// reset gives its theme back.
TEST(ColourHandoff, TheVgasOwnColoursStayInTheTerminalUntilAReset) {
  const auto dac = graded_dac();
  HandoffRequest request;
  // With the BIOS's palette no register counts as set, so `colour` stays empty and the sixteen
  // colours to send are those in `vga`.
  request.colours = adapter_colours(::emu::DefaultColourPalette.data(), dac.data());
  // For this attribute `console_pair` gives no pair, but the VGA's colours still need one to set
  // the default colours from, here 7 on 0.
  request.shell = console_colours(0x07, true);
  request.vga = HandoffRequest::Vga::kOn;
  ColourAnswers theme;
  for (int i = 0; i < 16; ++i) theme.colour[i] = Rgb{uint8_t(i), 1, 2};
  theme.foreground = kTheme;
  theme.background = kOther;
  const Handoff on = colour_handoff(request, {}, theme);
  EXPECT_TRUE(on.record.vga);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    // An entry holds whether the colour is set, the colour shown and the terminal's own; the last
    // is what the reset further down sends back.
    EXPECT_EQ(on.record.colour[i], (TerminalRecord::Entry{true, request.colours.vga[i], theme.colour[i]}));
    EXPECT_NE(on.bytes.find(osc_set_colour(i, request.colours.vga[i])), std::string::npos);
  }
  EXPECT_EQ(on.record.foreground.shown, request.colours.vga[7]) << "light grey on black: the VGA's";
  EXPECT_EQ(on.record.background.shown, request.colours.vga[0]);

  // A later run without the option: still the VGA's; a pair follows them.
  request.vga = HandoffRequest::Vga::kAsKept;
  // `defaults` is still unset: the default colours are sent because this pair differs from what
  // the record holds.
  request.pair = request.shell = console_colours(0x1E, true);
  // Exactly two sequences are expected, as the sixteen palette colours are in the record already
  // and are not sent again. Attribute 1Eh gives foreground 11 and background 4.
  EXPECT_EQ(colour_handoff(request, on.record, {}).bytes,
            osc_set_default(DefaultColour::kForeground, request.colours.vga[11]) +
                osc_set_default(DefaultColour::kBackground, request.colours.vga[4]));
  const Handoff kept = colour_handoff(request, on.record, {});
  EXPECT_TRUE(kept.record.vga);

  // A reset: the theme back, every colour as the terminal had it.
  request.vga = HandoffRequest::Vga::kOff;
  request.pair.reset();
  request.shell = console_colours(0x07, true);
  request.defaults = true;
  // The answers are empty, so the theme has to have come through both earlier records.
  const Handoff off = colour_handoff(request, kept.record, {});
  std::string theme_back;
  for (int i = 0; i < 16; ++i) theme_back += osc_set_colour(i, *theme.colour[i]);
  theme_back += osc_set_default(DefaultColour::kForeground, kTheme) +
                osc_set_default(DefaultColour::kBackground, kOther) + "\x1b[0m";
  EXPECT_EQ(off.bytes, theme_back);
  EXPECT_TRUE(off.record.empty()) << "nothing of Pigmento's left in the terminal";
}

// Every sequence is whole: a terminal shows nothing of them.
TEST(ColourHandoff, LeavesNothingOnTheScreen) {
  HandoffRequest request;
  request.colours.colour[4] = kPurple;
  request.changed[4] = request.changed[9] = true;
  request.pair = ConsolePair{0x1E, 11, 4};
  request.defaults = true;
  TerminalRecord record;
  // Colour 9 is changed back with its own colour unknown, which calls for OSC 104, while colour 4
  // is set. With the pair and the questions this brings several kinds of sequence into one string.
  record.colour[9] = {true, kOther, std::nullopt};
  const std::string bytes = colour_handoff(request, record, {}).bytes + question_bytes(handoff_questions(request, {}));
  // Makes sure that the give-back sequence is really in the string; if nothing were sent, the
  // checks on the screen would pass without testing it.
  ASSERT_NE(bytes.find("\x1b]104;9"), std::string::npos) << "set, given back and asked: all of them";
  testing::VirtualTerminal vt(3, 20);
  vt.feed(bytes);
  EXPECT_EQ(vt.cursor_row(), 0);
  EXPECT_EQ(vt.cursor_column(), 0);
  for (int column = 0; column < 20; ++column) EXPECT_EQ(vt.cell(0, column).glyph, U' ') << column;
}

TEST(ColourHandoff, OnTheLinuxConsole) {
  struct {
    const char* what;
    std::vector<std::pair<int, Rgb>> set;
    std::vector<int> changed;
    bool defaults;
    uint8_t attribute;  // 07h: the console's own colours
    std::vector<std::pair<int, Rgb>> given;  // what its record says it was given
    int given_pair_fg;                        // -1: its own default colours
    // `ESC ] P` takes one hex digit for the index and six for the colour, with no end mark:
    // `P45500aa` is colour 4 as 55/00/aa. `ESC ] R` resets the whole palette, so colours still
    // wanted must follow it: giving back 4 while keeping 1 sends `R`, then `P1998877`. `ESC [8]`
    // stores the current colours as the default ones, so the colours have to be selected before
    // it.
    std::string bytes;
  } cases[] = {
      {"nothing changed", {{4, kPurple}}, {}, false, 0x07, {{4, kPurple}}, -1, ""},
      {"only the changed colours", {{4, kPurple}, {1, kOther}}, {4}, false, 0x07, {{1, kOther}}, -1, "\x1b]P45500aa"},
      {"a colour back: all reset, the others set again", {{1, kOther}}, {4}, false, 0x07, {{1, kOther}, {4, kPurple}},
       -1, "\x1b]R\x1b]P1998877"},
      {"a pair: the current colours stored as the default", {}, {}, true, 0x1E, {}, -1, "\x1b[0m\x1b[44;33;1m\x1b[8]"},
      {"own colours back: light grey on black stored", {}, {}, true, 0x07, {}, 11, "\x1b[0;37;40m\x1b[8]\x1b[0m"},
      // Each console (tty1, tty2) has its own palette; the PC is shared.
      {"a colour another console's run set: set here", {{4, kPurple}}, {}, false, 0x07, {}, -1, "\x1b]P45500aa"},
      {"a colour another console's run gave back", {}, {}, false, 0x07, {{4, kPurple}}, -1, "\x1b]R"},
      {"a pair from another console's run", {}, {}, false, 0x1E, {}, -1, "\x1b[0m\x1b[44;33;1m\x1b[8]"},
      {"the pair this console has", {}, {}, false, 0x1E, {}, 11, ""},
      {"own colours another console's run gave back", {}, {}, false, 0x07, {}, 11, "\x1b[0;37;40m\x1b[8]\x1b[0m"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HandoffRequest request;
    request.protocol = PaletteProtocol::kLinux;
    for (auto& [i, rgb] : c.set) request.colours.colour[i] = rgb;
    for (int i : c.changed) request.changed[i] = true;
    request.defaults = c.defaults;
    // Attribute 07h gives no pair, so those cases want the console's own colours. 1Eh gives 11 on
    // 4, sent as `44;33;1`: background 4, and foreground 3 made bright.
    request.pair = console_pair(c.attribute, true);
    TerminalRecord record;
    for (auto& [i, rgb] : c.given) record.colour[i] = {true, rgb, std::nullopt};
    if (c.given_pair_fg >= 0) {
      // The pair numbers decide here, not the shown colour: where they match the request, no bytes
      // are expected although `kOther` is neither of the pair's colours.
      record.foreground = record.background = {true, kOther, std::nullopt};
      record.pair_foreground = c.given_pair_fg;
      record.pair_background = 4;
    }
    EXPECT_FALSE(handoff_questions(request, record).any()) << "the console is not asked";
    const Handoff h = colour_handoff(request, record, {});
    EXPECT_EQ(h.bytes, c.bytes);
    // Once given, the console has the PC's state: nothing more to do.
    request.changed[4] = request.defaults = false;
    // Feeding the new record back shows that it describes what was sent: any difference left
    // between it and the request would bring more bytes.
    EXPECT_EQ(colour_handoff(request, h.record, {}).bytes, "") << "the record says what it was given";
  }
  HandoffRequest dumb;
  dumb.protocol = PaletteProtocol::kNone;
  // A changed colour and the default colours would both be work for the other protocols, so the
  // empty result is due to `kNone`.
  dumb.changed[4] = dumb.defaults = true;
  EXPECT_EQ(colour_handoff(dumb, {}, {}).bytes, "");
}

}  // namespace
}  // namespace pigmento::terminal
