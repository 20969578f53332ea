#include "front/pc/monitor_changes.h"

#include <algorithm>
#include <cstring>

namespace pigmento::front {

namespace {

void append_int(std::vector<uint8_t>& out, int value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Whether four cells (eight bytes) are alike: one comparison.
bool four_alike(const uint8_t* a, const uint8_t* b) {
  uint64_t x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

}  // namespace

void take_monitor_inputs(const MonitorSource& source, bool blink_visible, ShownRows shown,
                         std::initializer_list<int> host_fields, MonitorInputs& in) {
  const uint32_t first_cell = uint32_t(source.start_address) + uint32_t(shown.row_shift * kScreenColumns);
  copy_text_cells(source.text_memory, first_cell, size_t(shown.rows) * kScreenColumns, in.cells);
  in.look.assign(source.palette, source.palette + 16);
  in.look.insert(in.look.end(), source.dac, source.dac + 768);
  for (int field : {int(source.border), int(source.blink), int(blanked(source)), int(first_cell & 0xFFFF),
                    source.rows, source.char_height})
    append_int(in.look, field);
  for (int field : host_fields) append_int(in.look, field);
  // The model's pointer counts from the display start, the shown rows from
  // the shift.
  const int pointer_row = source.pointer_row - shown.row_shift;
  in.pointer = pointer_row >= 0 && source.pointer_column >= 0 && source.pointer_column < kScreenColumns
                   ? pointer_row * kScreenColumns + source.pointer_column
                   : -1;
  in.blink = source.blink;
  in.blink_visible = blink_visible;
  in.cursor_start = source.cursor_start;
  in.cursor_end = source.cursor_end;
  in.cursor_location = source.cursor_location;
  in.char_height = source.char_height;
}

bool changed_cells(const MonitorInputs& before, const MonitorInputs& after, std::vector<int>* cells) {
  cells->clear();
  if (before.look != after.look || before.cells.size() != after.cells.size()) return false;
  // A new blink phase shows or hides the characters with attribute bit 7.
  const bool phase = after.blink && before.blink_visible != after.blink_visible;
  const bool pointer_moved = before.pointer != after.pointer;
  // Whether cells first..end-1 look the same in both when their bytes are
  // the same: none of them blinks into a new phase or has the pointer come
  // or go.
  const auto bytes_tell = [&](int first, int end) {
    const auto holds = [&](int pointer) { return pointer >= first && pointer < end; };
    if (pointer_moved && (holds(before.pointer) || holds(after.pointer))) return false;
    if (!phase) return true;
    for (int i = first; i < end; ++i)
      if ((after.cells[size_t(i) * 2 + 1] & 0x80) != 0) return false;
    return true;
  };
  const int count = int(after.cells.size() / 2);
  const auto alike = [&](int first, int n) {
    return std::memcmp(&before.cells[size_t(first) * 2], &after.cells[size_t(first) * 2], size_t(n) * 2) == 0;
  };
  for (int row_start = 0; row_start < count; row_start += kScreenColumns) {
    const int row_end = std::min(count, row_start + kScreenColumns);
    // Most rows of most pictures are alike, which one comparison tells,
    // and most cells of a row that is not: four are looked at at once.
    if (alike(row_start, row_end - row_start) && bytes_tell(row_start, row_end)) continue;
    for (int i = row_start; i < row_end;) {
      if (i + 4 <= row_end && four_alike(&before.cells[size_t(i) * 2], &after.cells[size_t(i) * 2]) &&
          bytes_tell(i, i + 4)) {
        i += 4;
        continue;
      }
      const uint8_t* b = &before.cells[size_t(i) * 2];
      const uint8_t* a = &after.cells[size_t(i) * 2];
      if (b[0] != a[0] || b[1] != a[1] || (phase && (a[1] & 0x80) != 0) ||
          (pointer_moved && (i == before.pointer || i == after.pointer)))
        cells->push_back(i);
      ++i;
    }
  }
  return true;
}

}  // namespace pigmento::front
