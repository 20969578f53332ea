// Code page 437 both ways and the strict UTF-8 decoder that every host reads
// outside text with.
#include <gtest/gtest.h>

#include <string>

#include "pc/emu/cp437.h"

namespace {

// Getting each byte back also proves that no two bytes share a character, since a shared one could
// return only one of them.
TEST(Cp437, EveryByteComesBackFromTheCharacterItShows) {
  // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(emu::unicode_to_cp437(emu::cp437_unicode(uint8_t(b))), b) << "byte " << b;
}

// The way back takes more characters than there are bytes: 0x7F and 0x2302 both give byte 7Fh. The
// result is an int so that -1, no such character, stays apart from 0xFF, the byte of the no-break
// space.
TEST(Cp437, CharactersMapToTheirBytes) {
  struct Case {
    char32_t cp;
    int byte;
    const char* why;
  } const kCases[] = {
      {U'A', 0x41, "ASCII stands for itself"},
      {0x0D, 0x0D, "so do its control characters"},
      {0x7F, 0x7F, "and DEL"},
      {0x263A, 0x01, "the picture of 01h"},
      {0x2302, 0x7F, "the picture of 7Fh"},
      {0x00E9, 0x82, "e acute"},
      {0x00A0, 0xFF, "the no-break space"},
      {0x2588, 0xDB, "the full block"},
      {0x20AC, -1, "the euro sign is not in the code page"},
      {0x00C0, -1, "nor A grave"},
      {0x1F600, -1, "nor anything beyond the Basic Multilingual Plane"},
      {0x10263A, -1, "whose low 16 bits do not count"},
  };
  // A lookup that cut 0x10263A to 16 bits would see 0x263A and answer 01h instead of -1.
  for (const Case& c : kCases) EXPECT_EQ(emu::unicode_to_cp437(c.cp), c.byte) << c.why;
}

TEST(Cp437, TheFontDrawsByteZeroBlank) {
  EXPECT_EQ(emu::cp437_glyph(0), U' ');
  EXPECT_EQ(emu::cp437_unicode(0), U'\0') << "the report's form keeps U+0000";
  for (int b = 1; b < 256; ++b) EXPECT_EQ(emu::cp437_glyph(uint8_t(b)), emu::cp437_unicode(uint8_t(b))) << b;
}

TEST(Utf8, DecodesWellFormedCharactersOfEveryLength) {
  struct Case {
    std::string text;
    int32_t cp;
  } const kCases[] = {
      {"A", 0x41},
      {"\xC2\x80", 0x80},                  // shortest two-byte form
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},             // shortest three-byte form
      {"\xE2\x98\xBA", 0x263A},
      {"\xED\x9F\xBF", 0xD7FF},            // just below the surrogates
      {"\xEE\x80\x80", 0xE000},            // just above them
      {"\xF0\x90\x80\x80", 0x10000},       // shortest four-byte form
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},      // the last code point
  };
  for (const Case& c : kCases) {
    // The decoder reads at pos and moves it on, so each case needs its own zero. E2 98 BA carries
    // the bits 2h, 18h and 3Ah, which join to 0x263A and leave pos at 3.
    size_t pos = 0;
    EXPECT_EQ(emu::next_utf8(c.text, pos), c.cp) << "U+" << std::hex << c.cp;
    EXPECT_EQ(pos, c.text.size()) << "U+" << std::hex << c.cp << " is consumed whole";
  }
}

TEST(Utf8, RefusesEveryMalformedSequence) {
  struct Case {
    std::string text;
    const char* why;
  } const kCases[] = {
      {"\x80", "a continuation byte with no lead"},
      {"\xBF", "another"},
      {"\xC0\x80", "overlong NUL"},
      {"\xC1\x81", "overlong A"},
      {"\xE0\x80\xAF", "overlong slash, three bytes"},
      {"\xE0\x9F\xBF", "overlong U+07FF"},
      {"\xF0\x8F\xBF\xBF", "overlong U+FFFF, four bytes"},
      {"\xED\xA0\x80", "the first high surrogate"},
      {"\xED\xBF\xBF", "the last low surrogate"},
      {"\xF4\x90\x80\x80", "U+110000"},
      {"\xF5\x80\x80\x80", "a lead byte past U+10FFFF"},
      {"\xF8\x88\x80\x80\x80", "a five-byte form"},
      {"\xFF", "a byte UTF-8 never uses"},
      {"\xC3", "a lead byte at the end"},
      {"\xE2\x98", "a three-byte form cut short"},
      {"\xF0\x9F\x98", "a four-byte form cut short"},
      {"\xC3" "A", "a lead byte before ASCII"},
      {"\xE2\x98" "A", "a continuation missing in the middle"},
  };
  for (const Case& c : kCases) {
    size_t pos = 0;
    EXPECT_EQ(emu::next_utf8(c.text, pos), -1) << c.why;
    // Taking one byte keeps a good character after a broken one: C3 41 is refused with pos at 1,
    // where the next call finds the A. After E2 98 41 the next call meets 98, a continuation with
    // no lead, and refuses that as well before the A is reached.
    EXPECT_EQ(pos, 1u) << c.why << ": only the first byte is taken, the next one starts afresh";
  }
}

}  // namespace
