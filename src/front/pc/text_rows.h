// Rows of text memory as the hosts' reports give them (the headless report,
// the web page's state): each row's characters in UTF-8 (code page 437),
// and its attributes as two hex digits a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pigmento::front {

struct TextRows {
  std::vector<std::string> characters, attributes;
};

// `rows` rows of 80 cells of `text_memory` (front::kTextMemoryBytes) from
// cell `first_cell` on, across the wrap at its end.
TextRows text_rows(const uint8_t* text_memory, uint32_t first_cell, int rows);

}  // namespace pigmento::front
