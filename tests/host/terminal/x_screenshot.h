// What an X display shows, for tests in real X terminals whose colours they
// cannot ask (rxvt-unicode says nothing of its default colours): the root
// window as `xwd` dumps it, read back as pixels.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "tmux_session.h"

namespace pigmento::terminal::testing {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0;
  friend auto operator<=>(const Pixel&, const Pixel&) = default;
};

// The colour most of the rectangle shows on `display` now; none when the
// display cannot be dumped. Only the TrueColor dumps of Xvfb's 24-bit
// screens, 32 bits a pixel, are read.
inline std::optional<Pixel> dominant_colour(const std::string& display, int x, int y, int width, int height) {
  const std::string dump = run_command("xwd -root -silent -display " + display + " 2>/dev/null");
  const auto card32 = [&](size_t field) {
    const size_t at = field * 4;
    if (dump.size() < at + 4) return uint32_t(0);
    return uint32_t(uint8_t(dump[at])) << 24 | uint32_t(uint8_t(dump[at + 1])) << 16 |
           uint32_t(uint8_t(dump[at + 2])) << 8 | uint32_t(uint8_t(dump[at + 3]));
  };
  // XWDFileHeader: CARD32 fields, big-endian.
  const uint32_t header_size = card32(0), width_all = card32(4), height_all = card32(5), byte_order = card32(7),
                 bits_per_pixel = card32(11), bytes_per_line = card32(12), ncolours = card32(19);
  if (header_size == 0 || bits_per_pixel != 32 || x + width > int(width_all) || y + height > int(height_all))
    return std::nullopt;
  const size_t pixels = header_size + size_t(ncolours) * 12;  // an XWDColor is 12 bytes
  if (dump.size() < pixels + size_t(bytes_per_line) * height_all) return std::nullopt;
  std::map<Pixel, int> counts;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) {
      const char* p = dump.data() + pixels + size_t(row) * bytes_per_line + size_t(column) * 4;
      const auto byte = [&](int i) { return uint8_t(p[byte_order == 0 ? i : 3 - i]); };
      ++counts[Pixel{byte(2), byte(1), byte(0)}];  // 0x00RRGGBB
    }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most->first;
}

}  // namespace pigmento::terminal::testing
