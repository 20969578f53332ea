// The real-mode address space: 1 MiB, addressed as segment x 16 + offset
// (wrapping at 1 MiB like a PC with the A20 gate off).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "pc/emu/guest_layouts.h"

namespace emu {

inline constexpr uint32_t AddressSpaceSize = 1u << 20;
inline constexpr uint32_t ColourTextBase = 0xB8000;  // text memory of the colour modes
inline constexpr uint32_t MonoTextBase = 0xB0000;    // text memory of mode 7
inline constexpr uint32_t TextMemorySize = 0x8000;   // 32 KiB

class AddressSpace {
 public:
  // calloc: the allocator takes a block this large straight from the kernel,
  // already zero, so only the pages the PC touches ever cost anything.
  AddressSpace() : bytes_(static_cast<uint8_t*>(std::calloc(AddressSpaceSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  static uint32_t linear(uint16_t segment, uint16_t offset) {
    return (uint32_t(segment) * 16u + offset) & (AddressSpaceSize - 1);
  }
  uint8_t read(uint32_t address) const { return bytes_[address & (AddressSpaceSize - 1)]; }
  void write(uint32_t address, uint8_t value) { bytes_[address & (AddressSpaceSize - 1)] = value; }
  uint8_t read(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
  void write(uint16_t segment, uint16_t offset, uint8_t value) { bytes_[linear(segment, offset)] = value; }
  uint16_t read_word(uint16_t segment, uint16_t offset) const {
    return uint16_t(read(segment, offset) | read(segment, uint16_t(offset + 1)) << 8);
  }
  void write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    write(segment, offset, uint8_t(value));
    write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
  }

  // Blocks within one segment, exactly as byte by byte: the offset wraps at
  // the segment's 64 KiB and the linear address at 1 MiB; between the wraps
  // the bytes are contiguous and copied as such.
  void read_block(uint16_t segment, uint16_t offset, uint8_t* dest, uint16_t count) const {
    for_each_run(segment, offset, count, [&](uint32_t address, uint32_t n) {
      std::memcpy(dest, bytes_.get() + address, n);
      dest += n;
    });
  }
  void write_block(uint16_t segment, uint16_t offset, const uint8_t* src, uint16_t count) {
    for_each_run(segment, offset, count, [&](uint32_t address, uint32_t n) {
      std::memcpy(bytes_.get() + address, src, n);
      src += n;
    });
  }
  // Whether `count` bytes from segment:offset are one run, with no wrap.
  static bool contiguous(uint16_t segment, uint16_t offset, uint16_t count) {
    return uint32_t(offset) + count <= 0x10000u && linear(segment, offset) + count <= AddressSpaceSize;
  }

  uint8_t* at(uint32_t address) { return bytes_.get() + (address & (AddressSpaceSize - 1)); }
  const uint8_t* at(uint32_t address) const { return bytes_.get() + (address & (AddressSpaceSize - 1)); }

  BiosDataArea& bda() { return *reinterpret_cast<BiosDataArea*>(at(0x400)); }
  const BiosDataArea& bda() const { return *reinterpret_cast<const BiosDataArea*>(at(0x400)); }

 private:
  template <typename Run>
  static void for_each_run(uint16_t segment, uint16_t offset, uint32_t count, Run run) {
    while (count > 0) {
      const uint32_t address = linear(segment, offset);
      const uint32_t n = std::min({count, 0x10000u - offset, AddressSpaceSize - address});
      run(address, n);
      offset = uint16_t(offset + n);
      count -= n;
    }
  }

  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace emu
