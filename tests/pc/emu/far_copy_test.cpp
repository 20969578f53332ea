// Block copies of far memory go as whole runs of bytes between the wraps:
// they must land on exactly the bytes a copy one byte at a time reaches, where
// the offset wraps at the segment's end and where the linear address wraps
// at 1 MiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/emu/address_space.h"
#include "pc/emu/machine.h"

namespace emu_test {
namespace {

struct FarCase {
  uint16_t segment, offset, count;
  const char* where;
};

constexpr FarCase kCases[] = {
    {0xB800, 0x0000, 4000, "text memory, no wrap"},
    {0x1000, 0xFFF0, 32, "the offset wraps at the segment's end"},
    {0xFFFF, 0x0008, 32, "the linear address wraps at 1 MiB"},
    {0xFFFF, 0xFFF8, 40, "both wraps, the offset's first"},
    {0xF001, 0xFFF0, 0xFFFF, "a whole segment that wraps at 1 MiB and at its end"},
    {0x0000, 0x0001, 0xFFFF, "a whole segment from offset 1"},
    {0x1234, 0x5678, 0, "nothing"},
};

// Every byte of memory distinct enough from its neighbours to show a shift.
void fill_pattern(emu::AddressSpace& m) {
  for (uint32_t a = 0; a < emu::AddressSpaceSize; ++a) m.write(a, uint8_t((a * 2654435761u) >> 24));
}

TEST(FarCopy, ReadBlockMatchesByteReads) {
  auto m = std::make_unique<emu::AddressSpace>();
  fill_pattern(*m);
  for (const FarCase& c : kCases) {
    std::vector<uint8_t> block(c.count + 1u, 0xEE), bytes(c.count + 1u, 0xEE);
    m->read_block(c.segment, c.offset, block.data(), c.count);
    for (uint32_t i = 0; i < c.count; ++i) bytes[i] = m->read(c.segment, uint16_t(c.offset + i));
    EXPECT_EQ(block, bytes) << c.where;
  }
}

TEST(FarCopy, WriteBlockMatchesByteWrites) {
  auto block = std::make_unique<emu::AddressSpace>();
  auto bytes = std::make_unique<emu::AddressSpace>();
  for (const FarCase& c : kCases) {
    fill_pattern(*block);
    fill_pattern(*bytes);
    std::vector<uint8_t> source(c.count);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 13 + 5);
    block->write_block(c.segment, c.offset, source.data(), c.count);
    for (uint32_t i = 0; i < c.count; ++i) bytes->write(c.segment, uint16_t(c.offset + i), source[i]);
    EXPECT_EQ(0, std::memcmp(block->at(0), bytes->at(0), emu::AddressSpaceSize)) << c.where;
  }
}

// copy_far moves as memmove: overlapping ranges, and ranges that wrap.
struct MoveCase {
  uint16_t dest_segment, dest_offset, src_segment, src_offset, count;
  const char* where;
};

constexpr MoveCase kMoves[] = {
    {0xB800, 0x00A0, 0xB800, 0x0000, 3840, "overlapping, upwards (a scroll down)"},
    {0xB800, 0x0000, 0xB800, 0x00A0, 3840, "overlapping, downwards (a scroll up)"},
    {0x2000, 0xFFF0, 0x3000, 0x0000, 64, "the destination wraps at its segment's end"},
    {0x3000, 0x0000, 0xFFFF, 0xFFF0, 64, "the source wraps at both"},
    {0x1000, 0xFFF8, 0x1000, 0xFFF0, 64, "overlapping and wrapping"},
};

TEST(FarCopy, CopyFarMovesAsThroughABuffer) {
  for (const MoveCase& c : kMoves) {
    emu::Machine machine;
    for (uint32_t a = 0x10000; a < 0x40000; ++a) machine.poke(uint16_t(a >> 4), uint16_t(a & 15), uint8_t(a * 3));
    for (uint32_t a = 0xB8000; a < 0xC0000; ++a) machine.poke(uint16_t(a >> 4), uint16_t(a & 15), uint8_t(a * 5));
    std::vector<uint8_t> expected_memory(machine.memory(), machine.memory() + emu::AddressSpaceSize);
    std::vector<uint8_t> moved(c.count);
    for (uint32_t i = 0; i < c.count; ++i)
      moved[i] = expected_memory[emu::AddressSpace::linear(c.src_segment, uint16_t(c.src_offset + i))];
    for (uint32_t i = 0; i < c.count; ++i)
      expected_memory[emu::AddressSpace::linear(c.dest_segment, uint16_t(c.dest_offset + i))] = moved[i];
    machine.copy_far(c.dest_segment, c.dest_offset, c.src_segment, c.src_offset, c.count);
    EXPECT_EQ(0, std::memcmp(machine.memory(), expected_memory.data(), emu::AddressSpaceSize)) << c.where;
  }
}

}  // namespace
}  // namespace emu_test
