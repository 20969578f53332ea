// Counted byte texts in code page 437: a length byte and up to N bytes.
//
// The program's only string type. Fixed size, no heap, freestanding; a text
// that would grow past its capacity is cut at it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace app {

template <uint8_t Capacity>
struct FixedText {
  static constexpr uint8_t capacity = Capacity;

  uint8_t length = 0;
  uint8_t bytes[Capacity] = {};

  constexpr FixedText() = default;

  // From a C string literal (code page 437 bytes, e.g. "\xC9\xCD").
  template <size_t N>
  constexpr FixedText(const char (&literal)[N]) {  // NOLINT: implicit on purpose
    assign(literal, N - 1);
  }

  template <uint8_t Other>
  constexpr FixedText(const FixedText<Other>& other) {  // NOLINT: implicit on purpose
    assign(other.bytes, other.length);
  }

  constexpr void assign(const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    length = 0;
    append(p, count);
  }
  constexpr void assign(const char* data, size_t count) {
    length = 0;
    for (size_t i = 0; i < count && length < Capacity; ++i) bytes[length++] = uint8_t(data[i]);
  }

  constexpr void clear() { length = 0; }
  constexpr bool empty() const { return length == 0; }

  constexpr void append(const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count && length < Capacity; ++i) bytes[length++] = data[i];
  }
  constexpr void append(uint8_t ch) {
    if (length < Capacity) bytes[length++] = ch;
  }
  template <uint8_t Other>
  constexpr void append(const FixedText<Other>& other) {
    append(other.bytes, other.length);
  }
  template <size_t N>
  constexpr void append(const char (&literal)[N]) {
    for (size_t i = 0; i + 1 < N && length < Capacity; ++i) bytes[length++] = uint8_t(literal[i]);
  }
  // Appends `count` copies of `ch`.
  constexpr void append_repeated(uint8_t ch, size_t count) {
    for (size_t i = 0; i < count && length < Capacity; ++i) bytes[length++] = ch;
  }

  // 1-based character access, as the program's texts are counted.
  constexpr uint8_t at(size_t position) const { return bytes[position - 1]; }
  constexpr uint8_t& at(size_t position) { return bytes[position - 1]; }

  // The text from `position` (1-based) for `count` characters, cut at the end.
  constexpr FixedText slice(size_t position, size_t count) const {
    FixedText out;
    for (size_t i = position; i < position + count && i <= length; ++i) out.append(bytes[i - 1]);
    return out;
  }

  // Deletes `count` characters from `position` (1-based); what is past the
  // end is ignored.
  constexpr void erase(size_t position, size_t count) {
    if (position < 1 || position > length) return;
    size_t end = position - 1 + count;
    if (end > length) end = length;
    size_t shift = end - (position - 1);
    for (size_t i = position - 1; i + shift < length; ++i) bytes[i] = bytes[i + shift];
    length = uint8_t(length - shift);
  }

  // Inserts `ch` before `position` (1-based; length + 1 appends). Dropped when full.
  constexpr void insert(size_t position, uint8_t ch) {
    if (length >= Capacity || position < 1 || position > size_t(length) + 1) return;
    for (size_t i = length; i >= position; --i) bytes[i] = bytes[i - 1];
    bytes[position - 1] = ch;
    ++length;
  }

  // 1-based position of the first `ch`, 0 when absent.
  constexpr uint8_t find(uint8_t ch) const {
    for (uint8_t i = 0; i < length; ++i)
      if (bytes[i] == ch) return uint8_t(i + 1);
    return 0;
  }

  constexpr void truncate(size_t new_length) {
    if (new_length < length) length = uint8_t(new_length);
  }

  template <uint8_t Other>
  constexpr bool operator==(const FixedText<Other>& other) const {
    if (length != other.length) return false;
    for (uint8_t i = 0; i < length; ++i)
      if (bytes[i] != other.bytes[i]) return false;
    return true;
  }
};

// The general text: up to 255 bytes.
using Text = FixedText<255>;

// A fixed text kept in read-only memory at its own length, not in a
// FixedText's full capacity: how tables of stored (scrambled) texts stay small.
struct StoredText {
  const char* bytes = "";
  uint8_t length = 0;

  template <uint8_t Capacity>
  constexpr void append_to(FixedText<Capacity>& text) const {
    for (uint8_t i = 0; i < length; ++i) text.append(uint8_t(bytes[i]));
  }
};

template <size_t N>
constexpr StoredText stored_text(const char (&literal)[N]) {
  static_assert(N - 1 <= 255, "a stored text holds at most 255 bytes");
  return StoredText{literal, uint8_t(N - 1)};
}

template <uint8_t A, uint8_t B>
constexpr Text operator+(const FixedText<A>& a, const FixedText<B>& b) {
  Text out = a;
  out.append(b);
  return out;
}

}  // namespace app
