/*
 * Finds a terminal's compiled terminfo entry on disk and takes from it the colour count and
 * whether true colour is flagged. The name picks a path in each search folder, the first file that
 * opens is read into memory, and its bytes are parsed front to back. One cursor passes through the
 * standard section and then the extended one, so every field must be read or skipped in file
 * order, wanted or not.
 */
#include "host/terminal/terminfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace pigmento::terminal {

namespace {

constexpr int kLegacyMagic = 0432, kWideMagic = 01036;  // 16-bit and 32-bit numbers
constexpr int kColoursNumber = 13;                       // `colors` among the standard numbers
constexpr int kTrueColourCount = 1 << 24;
constexpr size_t kMaxEntryBytes = 1 << 16;

// Reads the entry's little-endian fields in order; `ok` goes false past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  int number(int size) {
    if (at_ + size_t(size) > bytes_.size()) return fail();
    uint32_t v = 0;
    // The cast to uint8_t stops a byte above 127 from being sign-extended over the others. Bytes
    // 1A 01 give 0x011A, which is octal 0432.
    for (int i = 0; i < size; ++i) v |= uint32_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
    at_ += size_t(size);
    if (size == 2) return v >= 0xFFFE ? -1 : int(v);  // -1 absent, -2 cancelled
    return int32_t(v) < 0 ? -1 : int(v);
  }
  void skip(size_t n) {
    if (at_ + n > bytes_.size()) fail();
    else at_ += n;
  }
  void align() { skip(at_ & 1); }
  size_t at() const { return at_; }
  bool ok() const { return ok_; }
  std::string_view rest() const { return bytes_.substr(at_); }

 private:
  // Moves to the end, so later reads of a field fail too and callers can check ok() once after a
  // run of reads.
  int fail() {
    ok_ = false;
    at_ = bytes_.size();
    return -1;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The extended booleans' names (ncurses' user-defined capabilities) that
// are set: `Tc` or `RGB` among them.
bool extended_true_colour(Reader& r, int number_size) {
  r.align();
  // Five two-byte counts make up the extended header; with fewer than 10 bytes left there is no
  // such section.
  if (r.rest().size() < 10) return false;
  const int booleans = r.number(2), numbers = r.number(2), strings = r.number(2);
  r.number(2);  // items in the string table
  const int table_size = r.number(2);
  if (!r.ok() || booleans < 0 || numbers < 0 || strings < 0 || table_size < 0) return false;
  std::vector<bool> set(static_cast<size_t>(booleans));
  for (int i = 0; i < booleans; ++i) {
    set[size_t(i)] = r.rest().size() > 0 && r.rest()[0] == 1;
    r.skip(1);
  }
  r.align();
  r.skip(size_t(numbers) * size_t(number_size));
  std::vector<int> value_offsets(static_cast<size_t>(strings));
  for (int& offset : value_offsets) offset = r.number(2);
  // Names are listed booleans first, then numbers, then strings, so name i below belongs to
  // boolean i.
  std::vector<int> name_offsets(static_cast<size_t>(booleans + numbers + strings));
  for (int& offset : name_offsets) offset = r.number(2);
  if (!r.ok() || r.rest().size() < size_t(table_size)) return false;
  const std::string_view table = r.rest().substr(0, size_t(table_size));
  // The names follow the string values in the table.
  size_t names = 0;
  for (int offset : value_offsets)
    if (offset >= 0 && size_t(offset) < table.size()) {
      const size_t end = table.find('\0', size_t(offset));
      // Name offsets count from just past the furthest string value: a lone value "ab" at 0 ends
      // at 2, so names start at 3. Without values they start at 0.
      names = std::max(names, (end == std::string_view::npos ? table.size() : end) + 1);
    }
  for (int i = 0; i < booleans; ++i) {
    const int offset = name_offsets[size_t(i)];
    // The bounds check must come before substr, which throws when the position is past the end.
    if (!set[size_t(i)] || offset < 0 || names + size_t(offset) >= table.size()) continue;
    const std::string_view name = table.substr(names + size_t(offset));
    const std::string_view word = name.substr(0, name.find('\0'));
    if (word == "Tc" || word == "RGB") return true;
  }
  return false;
}

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kMaxEntryBytes, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // A file shorter than the buffer sets the stream's fail state, but gcount still holds what was
  // read.
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// Where the terminfo library looks, in its order.
std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  if (const char* t = std::getenv("TERMINFO"); t != nullptr && *t != '\0') folders.push_back(t);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(std::string(home) + "/.terminfo");
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                           "/usr/lib/terminfo", "/usr/local/share/terminfo"};
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && *dirs != '\0') {
    std::stringstream list(dirs);
    // "/a::/b" gives /a, then the system folders, then /b.
    for (std::string folder; std::getline(list, folder, ':');) {
      if (folder.empty()) folders.insert(folders.end(), system.begin(), system.end());  // the default here
      else folders.push_back(folder);
    }
  } else {
    folders.insert(folders.end(), system.begin(), system.end());
  }
  return folders;
}

}  // namespace

std::optional<TerminfoColours> parse_terminfo(std::string_view entry) {
  Reader r(entry);
  const int magic = r.number(2);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  const int number_size = magic == kWideMagic ? 4 : 2;
  const int names_size = r.number(2), booleans = r.number(2), numbers = r.number(2), strings = r.number(2),
            table_size = r.number(2);
  if (!r.ok() || names_size < 0 || booleans < 0 || numbers < 0 || strings < 0 || table_size < 0) return std::nullopt;
  r.skip(size_t(names_size) + size_t(booleans));
  // Numbers start at an even offset: 12 header bytes, 15 of names and 38 booleans end at 65, so
  // one byte is skipped.
  r.align();
  TerminfoColours colours;
  // Runs through all the numbers to leave the cursor at the string offsets; an entry with 13 or
  // fewer keeps -1.
  for (int i = 0; i < numbers; ++i) {
    const int v = r.number(number_size);
    if (i == kColoursNumber) colours.colours = v;
  }
  r.skip(size_t(strings) * 2 + size_t(table_size));
  if (!r.ok()) return std::nullopt;
  // Only 32-bit numbers can reach 2^24, as 16-bit ones stop at 65533. A broken extended section
  // just means no flag; the standard colours still stand.
  colours.true_colour = colours.colours >= kTrueColourCount || extended_true_colour(r, number_size);
  return colours;
}

std::optional<TerminfoColours> terminfo_colours(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string letter(1, name[0]);
  // Entries lie under the first letter or its hex code: "xterm" is tried as x/xterm, then
  // 78/xterm.
  const std::string hex = {kHex[uint8_t(name[0]) >> 4], kHex[uint8_t(name[0]) & 15]};
  // The first file that opens decides, even when it does not parse; later folders are not tried.
  for (const std::string& folder : search_folders())
    for (const std::string& sub : {letter, hex})
      if (const std::optional<std::string> bytes = read_small_file(folder + "/" + sub + "/" + name))
        return parse_terminfo(*bytes);
  return std::nullopt;
}

}  // namespace pigmento::terminal
