#include "front/pc/monitor.h"

#include <algorithm>

namespace pigmento::front {

namespace {

constexpr uint8_t kCursorOffBit = 0x20;  // CRTC cursor start, bit 5
constexpr int kDriverUnitsPerCell = 8;

}  // namespace

void copy_text_cells(const uint8_t* text_memory, uint32_t first_cell, size_t count, std::vector<uint8_t>& out) {
  const size_t start = text_offset(first_cell);
  const size_t length = std::min(count * 2, kTextMemoryBytes);
  const size_t first = std::min(length, kTextMemoryBytes - start);
  out.assign(text_memory + start, text_memory + start + first);
  out.insert(out.end(), text_memory, text_memory + (length - first));
}

std::optional<emu::Machine::Pointer> shown_pointer(const emu::Machine& machine) {
  if (!machine.pointer_visible()) return std::nullopt;
  return machine.pointer();
}

MonitorSource monitor_source(const emu::Machine& machine) {
  return monitor_source(machine.adapter(), machine.palette_registers(), machine.dac(), machine.text_memory(),
                        shown_pointer(machine));
}

MonitorSource monitor_source(const emu::Machine::AdapterView& a, const uint8_t* palette, const uint8_t* dac,
                             const uint8_t* text_memory, std::optional<emu::Machine::Pointer> pointer) {
  MonitorSource s;
  s.text_memory = text_memory;
  s.palette = palette;
  s.dac = dac;
  s.border = a.border;
  s.blink = a.blink;
  s.refresh = a.refresh;
  s.palette_source = a.palette_source;
  // The frame on the screen now: its start address latched at the retrace
  // before it, its preset row scan when its display began.
  s.start_address = a.shown_start_address;
  s.preset_row_scan = a.shown_preset_row_scan;
  s.rows = a.rows;
  s.char_height = a.char_height == 8 ? 8 : 16;
  // The shape the CRT controller draws; the BIOS data area keeps the one the
  // program asked for, which cursor emulation moves in taller cells.
  s.cursor_start = a.cursor_start;
  s.cursor_end = a.cursor_end;
  s.cursor_location = a.cursor_location;
  if (pointer) {
    s.pointer_column = pointer->x / kDriverUnitsPerCell;
    s.pointer_row = pointer->y / kDriverUnitsPerCell;
  }
  return s;
}

Rgb border_colour(const MonitorSource& s) { return dac_colour(s.dac, uint8_t(s.border & 0x3F)); }

AttributeColours::AttributeColours(const MonitorSource& s) {
  // In the colour text modes the palette register's 6 bits select the DAC
  // entry directly (colour select 0).
  for (int i = 0; i < 16; ++i) c[i] = dac_colour(s.dac, uint8_t(s.palette[i] & 0x3F));
}

MonitorCursor monitor_cursor(const MonitorSource& s) {
  MonitorCursor cursor;
  if (blanked(s) || (s.cursor_start & kCursorOffBit) != 0) return cursor;
  const int first = s.cursor_start & 0x1F, last = s.cursor_end & 0x1F;
  if (first > last || first >= s.char_height) return cursor;
  // The cell counted from the display start; the picture's rows include the
  // one a smooth scroll brings in at the bottom.
  const uint32_t from_start = (uint32_t(s.cursor_location) - s.start_address) % kTextMemoryCells;
  const int picture_rows = s.rows + (s.preset_row_scan + s.char_height - 1) / s.char_height;
  if (from_start >= uint32_t(picture_rows * kScreenColumns)) return cursor;
  cursor.shown = true;
  cursor.row = int(from_start / kScreenColumns);
  cursor.column = int(from_start % kScreenColumns);
  cursor.first_line = first;
  cursor.last_line = last < s.char_height ? last : s.char_height - 1;
  return cursor;
}

}  // namespace pigmento::front
