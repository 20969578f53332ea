// The video BIOS: mode sets, fonts, palette services, state information.
#include "emu_fixture.h"

namespace emu_test {
namespace {

// Calls the emulated video BIOS and checks each result by a second route: another BIOS call, the
// adapter's state, the BIOS data area at segment 40h, or the VGA ports. The VideoBios fixture
// wraps the palette and state calls that several tests share, and ModeSet runs one mode set test
// over the combinations of palette loading and keep-memory. Tests that need a different BIOS or
// adapter restart the machine with their own configuration. The table here is what a mode set must
// load when palette loading is enabled.
constexpr uint8_t DefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

class VideoBios : public MachineTest {
 protected:
  // The call gets a copy, so the caller's const array stays out of its reach. Bytes 0-15 are the
  // palette registers, byte 16 the overscan.
  void set_palette(const uint8_t (&set)[17]) {
    uint8_t copy[17];
    std::copy(std::begin(set), std::end(set), copy);
    video(0x1002, 0, 0, 0, pc::Buffer{copy, 17, pc::BufferReg::DX});
  }
  std::array<uint8_t, 17> palette_set() {
    std::array<uint8_t, 17> out{};
    video(0x1009, 0, 0, 0, pc::Buffer{out.data(), 17, pc::BufferReg::DX});
    return out;
  }
  // The buffer starts as zeros, so an unanswered call returns 0 just as a cleared blink bit would.
  // Check answered before trusting a zero.
  uint8_t state_misc_byte(bool& answered) {
    uint8_t buffer[64] = {};
    const pc::Regs r = video(0x1B00, 0, 0, 0, pc::Buffer{buffer, 64, pc::BufferReg::DI});
    answered = r.al() == 0x1B;
    return buffer[0x2D];
  }
};

TEST_F(VideoBios, PaletteSetRoundTripsThroughTheAdapter) {
  // All 17 values differ, so a register that is swapped or skipped shows up in the comparison.
  const uint8_t set[17] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 63, 62, 61, 60, 59, 58, 33};
  set_palette(set);
  const auto back = palette_set();
  EXPECT_TRUE(std::equal(back.begin(), back.end(), set));
  const auto a = m().adapter();
  EXPECT_EQ(a.border, 33);
  EXPECT_EQ(a.palette[0], 9);
  EXPECT_EQ(video(0x1008).bh(), 33) << "1008h reads the overscan register that 1002h wrote";
  video(0x1001, 0x0500);
  EXPECT_EQ(palette_set()[16], 5) << "1001h sets the overscan that 1009h reads back";
  video(0x1000, 0x2A03);  // register 3 = 42
  EXPECT_EQ(video(0x1007, 0x0003).bh(), 42);
}

TEST_F(VideoBios, PaletteSetNeverTouchesBytesBeyondTheBuffer) {
  uint8_t buffer[20];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  // The ten bytes are registers 0-9, and the last one holds the default 57. EEh is above any
  // six-bit palette value, so a stray write past the end would be noticed.
  video(0x1009, 0, 0, 0, pc::Buffer{buffer, 10, pc::BufferReg::DX});
  EXPECT_EQ(buffer[9], 57);
  EXPECT_EQ(buffer[10], 0xEE) << "a 10-byte buffer gets 10 bytes";
}

// The four cases pair both loading states with both values of AL bit 7. palette_kept is the
// opposite of loading, and memory_kept follows bit 7 of ax.
struct ModeSetCase {
  const char* name;
  bool loading;      // default palette loading enabled
  uint16_t ax;       // the mode set call
  bool palette_kept;
  bool memory_kept;
};

class ModeSet : public VideoBios, public ::testing::WithParamInterface<ModeSetCase> {};

TEST_P(ModeSet, HonoursPaletteLoadingAndKeepMemory) {
  const ModeSetCase& c = GetParam();
  const uint8_t set[17] = {7, 6, 5, 4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15, 44};
  // Everything a mode set could reset is first moved off its default; otherwise "kept" and "reset"
  // would look the same afterwards.
  set_palette(set);
  video(0x1003, 0x0000);  // bright backgrounds
  video(0x1010, 0x0001, 0x0203, 0x0100);  // DAC 1 = 1, 2, 3
  pc::poke(pc::TextVideoSegment, 0, 'Q');
  pc::poke(pc::TextVideoSegment, 1, 0x4E);
  EXPECT_EQ(video(0x1200 | (c.loading ? 0 : 1), 0x0031).al(), 0x12);
  emu_test::RecordingHost host;
  // The host is attached around the mode set alone, so the setup calls above cannot add to its
  // count.
  m().set_host(&host);
  video(c.ax);
  m().set_host(nullptr);
  EXPECT_EQ(host.default_palette_loads, c.palette_kept ? 0 : 1) << "the host hears of a default palette loaded";

  const auto a = m().adapter();
  const auto back = palette_set();
  if (c.palette_kept) {
    EXPECT_TRUE(std::equal(back.begin(), back.end(), set)) << "palette and overscan stay";
    // Each DAC colour takes three bytes, so index 5 is the blue part of colour 1, set to 3 through
    // CL above.
    EXPECT_EQ(m().dac()[3 * 1 + 2], 3) << "the DAC stays";
  } else {
    EXPECT_TRUE(std::equal(DefaultPalette, DefaultPalette + 16, a.palette));
    EXPECT_EQ(a.border, 0);
    EXPECT_EQ(m().dac()[3 * 1 + 2], 42) << "DAC 1 is the default blue";
  }
  EXPECT_TRUE(a.blink) << "the mode control register is part of the mode: blinking comes back";
  EXPECT_EQ(a.palette_loading, c.loading);
  EXPECT_EQ(char_at(1, 1), c.memory_kept ? 'Q' : ' ');
  EXPECT_EQ(attr_at(1, 1), c.memory_kept ? 0x4E : 0x07);
  const pc::Regs mode = video(0x0F00);
  EXPECT_EQ(mode.al(), uint8_t(3 | (c.memory_kept ? 0x80 : 0))) << "0Fh reports bit 7 after a keep-memory set";
  EXPECT_EQ(mode.ah(), 80);
  EXPECT_EQ(a.rows, 25);
  EXPECT_EQ(a.char_height, 16);
  EXPECT_EQ(a.cursor_shape, 0x0607);
}

INSTANTIATE_TEST_SUITE_P(All, ModeSet,
                         ::testing::Values(ModeSetCase{"LoadingOn", true, 0x0003, false, false},
                                           ModeSetCase{"LoadingOff", false, 0x0003, true, false},
                                           ModeSetCase{"LoadingOnKeep", true, 0x0083, false, true},
                                           ModeSetCase{"LoadingOffKeep", false, 0x0083, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoBios, EightByEightFontGivesFiftyRowsAndAModeSetGivesTwentyFiveBack) {
  // 400 scan lines in 8-line cells make 50 rows. The BIOS data area holds the last row's number,
  // 49, and the CRTC the last scan line, 7.
  video(0x1112, 0x0000);
  auto a = m().adapter();
  EXPECT_EQ(a.rows, 50);
  EXPECT_EQ(a.char_height, 8);
  EXPECT_EQ(pc::peek(0x40, 0x84), 49);
  EXPECT_EQ(pc::peek_word(0x40, 0x85), 8);
  pc::port_out(0x3D4, 0x09);
  EXPECT_EQ(pc::port_in(0x3D5) & 0x1F, 7) << "CRTC maximum scan line";
  EXPECT_EQ(a.cursor_start, 6);
  EXPECT_EQ(a.cursor_end, 7) << "no cursor emulation in 8-line cells";
  video(0x0003);
  // a is a copy, so it has to be fetched again to see the mode set.
  a = m().adapter();
  EXPECT_EQ(a.rows, 25);
  EXPECT_EQ(pc::peek_word(0x40, 0x85), 16);
  EXPECT_EQ(a.cursor_start, 13) << "0607h emulated in 16-line cells";
  EXPECT_EQ(a.cursor_end, 14);
}

TEST_F(VideoBios, BlinkToggleShowsInTheStateInformation) {
  bool answered = false;
  EXPECT_NE(state_misc_byte(answered) & 0x20, 0);
  EXPECT_TRUE(answered);
  video(0x1003, 0x0000);
  EXPECT_EQ(state_misc_byte(answered) & 0x20, 0) << "1Bh byte 2Dh bit 5 follows the adapter";
  EXPECT_FALSE(m().adapter().blink);
  // The BIOS keeps its own image of the mode control register, which must change along with the
  // adapter.
  EXPECT_EQ(pc::peek(0x40, 0x65) & 0x20, 0) << "the BIOS's mode image follows";
  video(0x1003, 0x0001);
  EXPECT_NE(state_misc_byte(answered) & 0x20, 0);
  EXPECT_TRUE(m().adapter().blink);
}

TEST_F(VideoBios, StateInformationDescribesTheMode) {
  video(0x1112, 0x0000);
  pc::Regs r = video(0x1201, 0x0031);
  EXPECT_EQ(r.al(), 0x12);
  uint8_t b[64] = {};
  video(0x1B00, 0, 0, 0, pc::Buffer{b, 64, pc::BufferReg::DI});
  EXPECT_EQ(b[0x04], 3);
  EXPECT_EQ(b[0x05], 80);
  EXPECT_EQ(b[0x22], 50);
  EXPECT_EQ(b[0x23], 8);
  EXPECT_NE(b[0x2D] & 0x08, 0) << "palette loading disabled shows in bit 3";
}

TEST_F(VideoBios, StateInformationUnansweredWhenTheBiosLacksIt) {
  emu::MachineConfig config;
  config.state_info = false;
  start(config);
  uint8_t buffer[64] = {};
  const pc::Regs r = video(0x1B00, 0, 0, 0, pc::Buffer{buffer, 64, pc::BufferReg::DI});
  EXPECT_EQ(r.al(), 0x00);
  EXPECT_EQ(buffer[0x2D], 0);
}

TEST_F(VideoBios, DisplayCombinationAnsweredByVgaOnly) {
  // 1234h in BX is a marker: a VGA overwrites it with the display code, while the EGA below must
  // leave it alone.
  pc::Regs r = video(0x1A00, 0x1234);
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bx, 0x0008);
  emu::MachineConfig ega;
  ega.adapter = emu::MachineConfig::Adapter::Ega;
  start(ega);
  r = video(0x1A00, 0x1234);
  EXPECT_EQ(r.al(), 0x00) << "AL stays as it was";
  EXPECT_EQ(r.bx, 0x1234);
}

TEST_F(VideoBios, RefreshSwitchIsTheSequencerScreenOffBit) {
  // AL = 1 switches refresh off, which sets bit 5 of sequencer register 1; AL = 0 clears it again.
  EXPECT_EQ(video(0x1201, 0x0036).al(), 0x12);
  EXPECT_FALSE(m().adapter().refresh);
  pc::port_out(0x3C4, 0x01);
  EXPECT_NE(pc::port_in(0x3C5) & 0x20, 0);
  video(0x1200, 0x0036);
  EXPECT_TRUE(m().adapter().refresh);
}

TEST_F(VideoBios, DefaultDacHoldsTheSixtyFourEgaColours) {
  const uint8_t* dac = m().dac();
  struct {
    int colour;
    // Bits 0-2 of a colour add 42 to blue, green and red, bits 3-5 add 21 in the same order. 20 is
    // 010100b: red 42 from bit 2, green 21 from bit 4, which makes brown.
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 42}, {7, 42, 42, 42}, {20, 42, 21, 0}, {56, 21, 21, 21}, {63, 63, 63, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(dac[c.colour * 3], c.r) << "colour " << c.colour;
    EXPECT_EQ(dac[c.colour * 3 + 1], c.g) << "colour " << c.colour;
    EXPECT_EQ(dac[c.colour * 3 + 2], c.b) << "colour " << c.colour;
  }
  const pc::Regs r = video(0x1015, 20);
  EXPECT_EQ(r.dh(), 42);
  EXPECT_EQ(r.ch(), 21);
  EXPECT_EQ(r.cl(), 0);
  uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  // BX is the first DAC register and CX the number of registers, so the six bytes fill 100 and
  // 101. The port read further down starts at the red of 101, which is the fourth byte, 4.
  video(0x1012, 100, 2, 0, pc::Buffer{block, 6, pc::BufferReg::DX});
  uint8_t back[6] = {};
  video(0x1017, 100, 2, 0, pc::Buffer{back, 6, pc::BufferReg::DX});
  EXPECT_TRUE(std::equal(block, block + 6, back));
  // The same registers through the DAC ports.
  pc::port_out(0x3C7, 101);
  EXPECT_EQ(pc::port_in(0x3C9), 4);
}

TEST_F(VideoBios, CursorShapeAndPositionKeepTheBiosDataAreaInStep) {
  video(0x0100, 0, 0x7777);
  video(0x0200, 0, 0, 0x0C05);  // row 12, column 5
  const pc::Regs r = video(0x0300);
  EXPECT_EQ(r.cx, 0x7777);
  EXPECT_EQ(r.dx, 0x0C05);
  EXPECT_EQ(pc::peek_word(0x40, 0x60), 0x7777);
  EXPECT_EQ(pc::peek_word(0x40, 0x50), 0x0C05);
  // The BIOS counts row and column from 0 with the row in DH; cursor() counts from 1 with the
  // column first. 0C05h is therefore column 6, row 13.
  EXPECT_EQ(m().cursor(), std::make_pair(6, 13));
  EXPECT_NE(m().adapter().cursor_start & 0x20, 0) << "7777h hides the cursor";
  EXPECT_EQ(m().adapter().cursor_location, 12 * 80 + 5);
}

TEST_F(VideoBios, ScrollReadWriteAndTeletype) {
  video(0x0200, 0, 0, 0x0000);
  video(0x0941, 0x001E, 3);  // "AAA" in 1Eh, cursor stays
  EXPECT_EQ(row_text(1, 4), "AAA ");
  EXPECT_EQ(attr_at(3, 1), 0x1E);
  EXPECT_EQ(m().cursor(), std::make_pair(1, 1));
  // AH is the attribute and AL the character, so 1E41h is an "A" in 1Eh.
  EXPECT_EQ(video(0x0800).ax, 0x1E41);
  video(0x0A42, 0, 1);  // "B", attribute kept
  EXPECT_EQ(video(0x0800).ax, 0x1E42);
  // DX = 184Fh is the last cell, row 24 and column 79 counted from 0. The "B" moves from row 1 to
  // row 2 and the freed row takes BH as its attribute; a line count of 0, as in the next call,
  // clears the window.
  video(0x0701, 0x7000, 0x0000, 0x184F);  // scroll the screen down one row in 70h
  EXPECT_EQ(attr_at(1, 1), 0x70);
  EXPECT_EQ(char_at(1, 2), 'B');
  video(0x0600, 0x1700, 0x0000, 0x184F);  // clear in 17h
  EXPECT_EQ(char_at(1, 2), ' ');
  EXPECT_EQ(attr_at(80, 25), 0x17);

  video(0x0200, 0, 0, 0x184E);  // row 25, column 79
  video(0x0E58);
  video(0x0E59);  // wraps past the last column: the screen scrolls
  // "X" and "Y" were written on row 25. Filling column 80 wraps the cursor past the bottom, so the
  // scroll has moved both up to row 24.
  EXPECT_EQ(char_at(79, 24), 'X');
  EXPECT_EQ(char_at(80, 24), 'Y');
  EXPECT_EQ(m().cursor(), std::make_pair(1, 25));
  EXPECT_EQ(attr_at(1, 25), 0x17) << "the new line takes the attribute under the cursor";
  video(0x0E08);
  EXPECT_EQ(m().cursor(), std::make_pair(1, 25)) << "backspace stops at the first column";
}

TEST_F(VideoBios, DisplayStartThroughTheCrtc) {
  // Each CRTC register takes an index write and then a data write. The two halves join to 0FA0h =
  // 4000, which is 50 rows of 80 cells.
  pc::port_out(0x3D4, 0x0D);
  pc::port_out(0x3D5, 0xA0);
  pc::port_out(0x3D4, 0x0C);
  pc::port_out(0x3D5, 0x0F);
  pc::port_out(0x3D4, 0x08);
  pc::port_out(0x3D5, 0x05);
  const auto a = m().adapter();
  EXPECT_EQ(a.start_address, 4000);
  EXPECT_EQ(a.preset_row_scan, 5);
  EXPECT_EQ(pc::peek_word(0x40, 0x63), 0x3D4);
}

TEST_F(VideoBios, AttributeControllerFlipFlopResetsOnStatusRead) {
  // Port 3C0h takes index and data in turn. Reading the status port makes the next write an index,
  // whatever came before.
  pc::port_in(0x3DA);
  pc::port_out(0x3C0, 0x11);  // overscan
  pc::port_out(0x3C0, 0x2A);
  // Index bit 5 gives the palette back to the display. While it is set palette registers cannot be
  // written, so the 05h that follows, taken as data for index 20h, must not land in register 0.
  pc::port_out(0x3C0, 0x20);
  EXPECT_EQ(m().adapter().border, 0x2A);
  EXPECT_TRUE(m().adapter().palette_source);
  pc::port_out(0x3C0, 0x05);  // the flip-flop expected data: ignored, palette in use
  EXPECT_EQ(m().adapter().palette[0], 0);
  pc::port_in(0x3DA);
  // Here 05h is an index again and has bit 5 clear, which opens the palette for the 3Fh that
  // follows. The closing 20h turns the display's palette access back on.
  pc::port_out(0x3C0, 0x05);
  pc::port_out(0x3C0, 0x3F);
  pc::port_out(0x3C0, 0x20);
  EXPECT_EQ(m().adapter().palette[5], 0x3F);
}

}  // namespace
}  // namespace emu_test
