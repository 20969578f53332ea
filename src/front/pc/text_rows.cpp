/*
 * Turns each row of text memory into two strings, one of UTF-8 characters and one of hex
 * attributes, asking text_offset for every cell because a row may cross the memory's end.
 */
#include "front/pc/text_rows.h"

#include "front/pc/monitor.h"
#include "pc/emu/cp437.h"

namespace pigmento::front {

TextRows text_rows(const uint8_t* text_memory, uint32_t first_cell, int rows) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  TextRows out;
  for (int r = 0; r < rows; ++r) {
    std::string line, hex;
    for (int c = 0; c < kScreenColumns; ++c) {
      const size_t at = text_offset(first_cell + uint32_t(r * kScreenColumns + c));
      emu::append_utf8(line, emu::cp437_unicode(text_memory[at]));
      const uint8_t attribute = text_memory[at + 1];
      // High digit first: cell c's attribute is at 2c and 2c + 1, while its character may take
      // several bytes.
      hex.push_back(kHex[attribute >> 4]);
      hex.push_back(kHex[attribute & 15]);
    }
    out.characters.push_back(std::move(line));
    out.attributes.push_back(std::move(hex));
  }
  return out;
}

}  // namespace pigmento::front
