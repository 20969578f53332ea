// The screenshot shows what the monitor would: glyphs of the PC's fonts,
// palette registers through the DAC, blink in its visible phase, start
// address and preset row scan, the mouse pointer, the border in the
// overscan colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "front/pc/font.h"
#include "host/headless/session.h"
#include "support/png_picture.h"

namespace pigmento::headless {
namespace {

constexpr int kBorder = 16;

using Image = pigmento::test::Picture;

Image read_png(const std::string& path) {
  Image image = pigmento::test::read_png(path);
  EXPECT_GT(image.width, 0) << path << " is a PNG";
  return image;
}

// 6-bit DAC component as the picture's 8 bits.
uint8_t eight(uint8_t six) { return uint8_t(six << 2 | six >> 4); }

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("shot-" + std::to_string(getpid()) + ".png")).string();
    s_.adapter = {};
    for (int i = 0; i < 16; ++i) s_.adapter.palette[i] = uint8_t(i);
    s_.adapter.border = 0;
    s_.adapter.blink = true;
    s_.adapter.mode = 3;
    s_.adapter.rows = 25;
    s_.adapter.refresh = true;
    s_.adapter.char_height = 16;
    s_.adapter.cursor_start = 0x20;  // no cursor
    s_.adapter.palette_source = true;
    // A DAC whose entry i is (i, 63 - i, i / 2) for the 64 colours.
    for (int i = 0; i < 256; ++i) {
      s_.dac[size_t(i) * 3] = uint8_t(i & 63);
      s_.dac[size_t(i) * 3 + 1] = uint8_t(63 - (i & 63));
      s_.dac[size_t(i) * 3 + 2] = uint8_t((i & 63) / 2);
    }
    s_.text.assign(32768, 0);
    for (size_t i = 1; i < s_.text.size(); i += 2) s_.text[i] = 0x07;
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::array<uint8_t, 3> dac(int index) const {
    return {eight(s_.dac[size_t(index) * 3]), eight(s_.dac[size_t(index) * 3 + 1]),
            eight(s_.dac[size_t(index) * 3 + 2])};
  }
  void put(int column, int row, uint8_t ch, uint8_t attr) {
    const size_t at = (size_t(row - 1) * 80 + size_t(column - 1)) * 2;
    s_.text[at] = ch;
    s_.text[at + 1] = attr;
  }
  Image shoot() {
    write_screenshot(s_, path_);
    return read_png(path_);
  }
  // Pixel (x, y) of the cell at column, row (1-based), for cells of `height`.
  static std::pair<int, int> in_cell(int column, int row, int x, int y, int height = 16) {
    return {kBorder + (column - 1) * 8 + x, kBorder + (row - 1) * height + y};
  }

  ScreenState s_;
  std::string path_;
};

TEST_F(ScreenshotTest, BorderIsTheOverscanColourThroughTheDac) {
  s_.adapter.border = 37;
  s_.dac[37 * 3] = 63;
  s_.dac[37 * 3 + 1] = 0;
  s_.dac[37 * 3 + 2] = 32;
  const Image img = shoot();
  EXPECT_EQ(img.width, 640 + 2 * kBorder);
  EXPECT_EQ(img.height, 400 + 2 * kBorder);
  const std::array<uint8_t, 3> want = {255, 0, 130};
  for (auto [x, y] : {std::pair{0, 0}, {img.width - 1, img.height - 1}, {kBorder - 1, 200}, {300, kBorder - 1},
                      {img.width - kBorder, 100}, {10, img.height - 1}})
    EXPECT_EQ(img.at(x, y), want) << "border pixel " << x << "," << y;
  // Inside is the text area: a blank in attribute 07h shows palette 0's colour.
  EXPECT_EQ(img.at(kBorder, kBorder), dac(0));
}

TEST_F(ScreenshotTest, GlyphCellShowsForegroundAndBackgroundThroughThePalette) {
  put(3, 2, 'A', 0x1E);
  s_.adapter.palette[1] = 40;  // blue's register now picks DAC colour 40
  s_.adapter.palette[14] = 9;
  const Image img = shoot();
  // The VGA's 8 x 16 'A': scan lines 00 00 10 38 6C C6 C6 FE C6 C6 C6 C6 00 00 00 00.
  const uint8_t rows[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                            0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const auto [px, py] = in_cell(3, 2, x, y);
      const bool on = rows[y] & (0x80 >> x);
      EXPECT_EQ(img.at(px, py), on ? dac(9) : dac(40)) << "pixel " << x << "," << y;
    }
}

TEST_F(ScreenshotTest, BlinkShowsTheVisiblePhaseAndOnlyEightBackgrounds) {
  put(1, 1, 0xDB, 0xCE);  // full block, blinking, background 4 (or 12)
  put(2, 1, ' ', 0xCE);
  Image img = shoot();
  auto [x1, y1] = in_cell(1, 1, 0, 0);
  auto [x2, y2] = in_cell(2, 1, 0, 0);
  EXPECT_EQ(img.at(x1, y1), dac(14)) << "a blinking character is shown";
  EXPECT_EQ(img.at(x2, y2), dac(4)) << "bit 7 blinks, so the background is 4";
  s_.adapter.blink = false;
  img = shoot();
  EXPECT_EQ(img.at(x2, y2), dac(12)) << "bright backgrounds: 12";
}

TEST_F(ScreenshotTest, StartAddressAndPresetRowScanSelectWhatIsShown) {
  put(1, 1, 0xDB, 0x0F);  // row 1: full block
  put(1, 2, 0xDF, 0x0F);  // row 2: upper half block
  s_.adapter.shown_start_address = 80;  // the picture starts at row 2 (as the CRTC took it)
  Image img = shoot();
  auto [x, y] = in_cell(1, 1, 0, 0);
  EXPECT_EQ(img.at(x, y), dac(15)) << "row 2's upper half block at the top";
  EXPECT_EQ(img.at(x, y + 8), dac(0)) << "its lower half";
  s_.adapter.shown_preset_row_scan = 4;
  img = shoot();
  // The VGA's half block is 7 scan lines high.
  EXPECT_EQ(img.at(x, y + 2), dac(15)) << "scan line 6 of the half block";
  EXPECT_EQ(img.at(x, y + 3), dac(0)) << "scan line 7";
}

TEST_F(ScreenshotTest, RefreshOffIsBlack) {
  s_.adapter.border = 15;
  put(1, 1, 0xDB, 0x0F);
  for (const bool palette_to_cpu : {false, true}) {
    s_.adapter.refresh = palette_to_cpu;
    s_.adapter.palette_source = !palette_to_cpu;
    const Image img = shoot();
    for (auto [x, y] : {std::pair{0, 0}, in_cell(1, 1, 0, 0), {400, 300}})
      EXPECT_EQ(img.at(x, y), (std::array<uint8_t, 3>{0, 0, 0})) << palette_to_cpu;
  }
}

TEST_F(ScreenshotTest, FiftyRowsUseTheEightByEightFont) {
  s_.adapter.rows = 50;
  s_.adapter.char_height = 8;
  put(1, 50, 'A', 0x0F);
  const Image img = shoot();
  EXPECT_EQ(img.height, 400 + 2 * kBorder);
  // The 8 x 8 'A': 30 78 CC CC FC CC CC 00.
  const uint8_t rows[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const auto [px, py] = in_cell(1, 50, x, y, 8);
      EXPECT_EQ(img.at(px, py), (rows[y] & (0x80 >> x)) ? dac(15) : dac(0)) << x << "," << y;
    }
}

TEST_F(ScreenshotTest, CursorIsDrawnInItsVisiblePhase) {
  s_.adapter.cursor_start = 14;
  s_.adapter.cursor_end = 15;
  s_.adapter.cursor_location = 2 * 80 + 4;  // column 5, row 3
  put(5, 3, ' ', 0x0A);
  const Image img = shoot();
  auto [x, y] = in_cell(5, 3, 0, 14);
  EXPECT_EQ(img.at(x, y), dac(10));
  EXPECT_EQ(img.at(x, y - 1), dac(0));
}

// The mouse driver's text pointer inverts its cell's colours (attribute XOR
// 77h), in the cell the driver's units name from the display start.
TEST_F(ScreenshotTest, TheMousePointerInvertsItsCell) {
  put(5, 3, 0xDF, 0x1E);  // upper half block, yellow on blue
  s_.pointer = emu::Machine::Pointer{4 * 8, 2 * 8, 0};
  const Image img = shoot();
  auto [x, y] = in_cell(5, 3, 0, 0);
  EXPECT_EQ(img.at(x, y), dac(9)) << "1Eh XOR 77h = 69h: light blue";
  EXPECT_EQ(img.at(x, y + 15), dac(6)) << "on brown";
  s_.adapter.shown_start_address = 80;
  const Image scrolled = shoot();
  std::tie(x, y) = in_cell(5, 3, 0, 0);
  EXPECT_EQ(scrolled.at(x, y), dac(7)) << "the pointer stays on the screen's row 3, now a blank in 07h: 70h";
}

TEST(PcFont, EveryCodePage437GlyphIsDrawn) {
  for (int height : {16, 8}) {
    const front::Font& font = front::pc_font(height);
    EXPECT_EQ(&font, &front::pc_font(height)) << "rendered once";
    std::set<std::array<uint8_t, 16>> distinct;
    for (int b = 0; b < 256; ++b) {
      bool any = false;
      for (int y = 0; y < 16; ++y) {
        if (y >= height) { EXPECT_EQ(font.glyphs[size_t(b)][size_t(y)], 0); }
        any |= font.glyphs[size_t(b)][size_t(y)] != 0;
      }
      const bool blank = b == 0 || b == 32 || b == 255;
      EXPECT_EQ(any, !blank) << "byte " << b << " at height " << height;
      if (!blank) distinct.insert(font.glyphs[size_t(b)]);
    }
    // No stand-in box: 253 drawn glyphs, all different.
    EXPECT_EQ(distinct.size(), 253u) << "height " << height;
    // The full block fills the cell: the font is scaled to it exactly.
    for (int y = 0; y < height; ++y) EXPECT_EQ(font.glyphs[0xDB][size_t(y)], 0xFF) << y;
  }
}

TEST(PcFont, MissingFontFileIsAnError) {
  EXPECT_THROW(front::render_font("/nonexistent/font.ttf", 16), std::runtime_error);
  EXPECT_THROW(front::render_font(front::font_file(16), 14), std::runtime_error);
}

}  // namespace
}  // namespace pigmento::headless
