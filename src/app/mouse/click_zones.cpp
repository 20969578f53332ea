// The click zones: per screen row, stretches of columns bound to the key
// code that the keyboard gives for the same command, one table per button.
// The tables are kept as texts of hexadecimal digits and parsed when a
// mouse is found.
#include "app/mouse/mouse.h"

#include "app/startup/app_state.h"

namespace app {

namespace {

constexpr uint16_t DriverInstalled = 0xFFFF;  // reset status of an installed driver
constexpr uint16_t UnitsPerCell = 8;          // driver units to a text cell, both ways

// Zones per row: digits 2k-1 and 2k give the count of row k.
// Rows 26: 2, 28 and 29: 16, 32: 6, 33: 2, 34: 4, 35: 1, 36: 2, 37: 1, 38: 1.
constexpr char CountText[] =
    "00000000000000000000000000000000000000000000000000"
    "02001010000006020401020101000000000000000000000000";

struct RowText {
  uint8_t row;
  const char* digits;  // 8 digits a zone: first column, last column, key code (high byte first)
};

// The left button's rows.
constexpr RowText LeftRows[] = {
    // Status line: border field (PgDn, border down), border value (Alt-R).
    {26, "434A00514B4F0013"},
    // Palette table: the 16 values, columns 17+4k to 19+4k (Alt-P).
    {28,
     "1113001915170019191B00191D1F00192123001925270019292B00192D2F0019"
     "3133001935370019393B00193D3F00194143001945470019494B00194D4F0019"},
    // Palette table: the register letters Q W E R T Y U I A S D F G H J K.
    {29,
     "1113510015175700191B45001D1F52002123540025275900292B55002D2F4900"
     "3133410035375300393B44003D3F46004143470045474800494B4A004D4F4B00"},
    // Help panel: Left, Right, Up, Down, Home, End.
    {32, "0D0D004B0E0E004D0F0F004810100050121500471719004F"},
    // Accept: Enter; character 119, accept with blink.
    {33, "05130D001E287700"},
    // Border: Alt-R, PgUp, PgDn, Alt-R.
    {34, "050A00130D10004912150051171B0013"},
    // Palette: Alt-P.
    {35, "04320019"},
    // Save (Alt-S), reset (Alt-T).
    {36, "0711001F141F0014"},
    // Blink: Alt-B.
    {37, "06110030"},
    // Cancel: Esc.
    {38, "050F1B00"},
};

// The right button's table is the left's with these rows replaced.
constexpr RowText RightRows[] = {
    // Border field: PgUp, border up.
    {26, "434A00494B4F0013"},
    // Register letters: their control codes, each register stepped up.
    {29,
     "1113110015171700191B05001D1F12002123140025271900292B15002D2F0900"
     "3133010035371300393B04003D3F06004143070045470800494B0A004D4F0B00"},
};

Text text_of(const char* s) {
  Text t;
  while (*s != 0) t.append(uint8_t(*s++));
  return t;
}

const char* row_digits(const RowText* rows, size_t count, uint8_t row) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].row == row) return rows[i].digits;
  return nullptr;
}

uint8_t hex_digit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return uint8_t(ch - '0');
  if (ch >= 'A' && ch <= 'F') return uint8_t(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f') return uint8_t(ch - 'a' + 10);
  return 0;
}

// The value of `count` hexadecimal digits from `position` (1-based).
uint16_t hex_value(const Text& text, size_t position, size_t count) {
  uint16_t value = 0;
  for (size_t i = position; i < position + count; ++i)
    value = uint16_t(value * 16 + (i <= text.length ? hex_digit(text.at(i)) : 0));
  return value;
}

}  // namespace

void parse_zone_row(uint8_t row, const Text& text, ClickZoneTable& table) {
  if (row < 1 || row > ScreenRows) return;
  ClickZone* zones = table.rows[row - 1];
  size_t p = 1;
  size_t z = 1;
  while (p < text.length && z <= ZonesPerRow) {
    ClickZone& zone = zones[z - 1];
    zone.first_column = uint8_t(hex_value(text, p, 2));
    zone.last_column = uint8_t(hex_value(text, p + 2, 2));
    zone.key_code = hex_value(text, p + 4, 4);
    p += 8;
    ++z;
  }
}

uint16_t find_zone(const ClickZoneTable& zones, const uint16_t (&counts)[ScreenRows]) {
  const uint16_t column = uint16_t(app_state.mouse_x / UnitsPerCell + 1);
  const uint16_t row = uint16_t(app_state.mouse_y / UnitsPerCell + 1);
  if (row > ScreenRows) return 0;
  uint16_t count = counts[row - 1];
  if (count > ZonesPerRow) count = ZonesPerRow;
  for (uint16_t z = 0; z < count; ++z) {
    const ClickZone& zone = zones.rows[row - 1][z];
    if (zone.first_column <= column && column <= zone.last_column) return zone.key_code;
  }
  return 0;
}

void build_click_zones() {
  AppState& s = app_state;
  if (reset_mouse_driver().status != DriverInstalled) {
    s.mouse_present = 0;
    return;
  }
  s.mouse_present = 1;
  show_pointer();

  const Text counts = text_of(CountText);
  for (uint8_t k = 1; k <= ScreenRows; ++k) {
    s.left_zone_counts[k - 1] = uint8_t(hex_value(counts, 2 * k - 1, 2));
    s.right_zone_counts[k - 1] = s.left_zone_counts[k - 1];
  }

  constexpr size_t LeftCount = sizeof LeftRows / sizeof LeftRows[0];
  constexpr size_t RightCount = sizeof RightRows / sizeof RightRows[0];
  for (uint8_t row = 1; row <= ScreenRows; ++row) {
    const char* left = row_digits(LeftRows, LeftCount, row);
    if (left != nullptr) parse_zone_row(row, text_of(left), s.left_zones);
  }
  for (uint8_t row = 1; row <= ScreenRows; ++row) {
    const char* right = row_digits(RightRows, RightCount, row);
    if (right == nullptr) right = row_digits(LeftRows, LeftCount, row);
    if (right != nullptr) parse_zone_row(row, text_of(right), s.right_zones);
  }
}

}  // namespace app
