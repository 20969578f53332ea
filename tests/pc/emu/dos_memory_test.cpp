// DOS memory blocks from the arena.
#include "emu_fixture.h"

namespace emu_test {
namespace {

// Exercises the DOS calls that allocate (AH=48h), free (49h) and resize (4Ah) memory, in an arena
// small enough to work out the expected segments and sizes by hand. Each block costs one more
// paragraph for its control block, which sits just below the segment the program gets. The helpers
// hand back the registers after the call, and the tests read the carry, the error code in AX and
// the largest possible size in BX.
class DosMemory : public MachineTest {
 protected:
  void SetUp() override {
    emu::MachineConfig c;
    c.memory = 16 * 1000;  // 1000 paragraphs free
    start(c);
  }
  pc::Regs allocate(uint16_t paragraphs) { return dos(0x4800, paragraphs); }
  pc::Regs release(uint16_t segment) {
    pc::Regs r;
    r.ax = 0x4900;
    r.es = segment;
    pc::interrupt(pc::Vector::Dos, r);
    return r;
  }
  pc::Regs resize(uint16_t segment, uint16_t paragraphs) {
    pc::Regs r;
    r.ax = 0x4A00;
    r.es = segment;
    r.bx = paragraphs;
    pc::interrupt(pc::Vector::Dos, r);
    return r;
  }
};

TEST_F(DosMemory, BlocksUntilTheArenaIsExhausted) {
  pc::Regs a = allocate(500);
  ASSERT_FALSE(a.carry());
  pc::Regs b = allocate(499);  // 1000 - 500 - one control block
  ASSERT_FALSE(b.carry());
  EXPECT_EQ(b.ax, a.ax + 501) << "blocks follow one another, a control block between";
  pc::Regs c = allocate(1);
  EXPECT_TRUE(c.carry());
  EXPECT_EQ(c.ax, 8);
  EXPECT_EQ(c.bx, 0) << "no block left at all";

  EXPECT_FALSE(release(a.ax).carry());
  c = allocate(600);
  EXPECT_TRUE(c.carry());
  EXPECT_EQ(c.bx, 500) << "the largest free block";
  EXPECT_FALSE(release(b.ax).carry());
  // The two blocks and the control block between them make 500 + 1 + 499 = 1000 paragraphs again,
  // so this request fits only if all of them merged.
  c = allocate(1000);
  EXPECT_FALSE(c.carry()) << "free neighbours merge back into one block";
  EXPECT_EQ(c.ax, a.ax);
}

TEST_F(DosMemory, BlocksAreFarMemoryTheProgramCanUse) {
  const uint16_t seg = allocate(4).ax;
  // Four paragraphs are 64 bytes, so offset 63 is the block's last byte.
  pc::poke(seg, 63, 0x5A);
  EXPECT_EQ(pc::peek(seg, 63), 0x5A);
  const uint16_t next = allocate(1).ax;
  EXPECT_GT(next, seg + 4) << "a block never overlaps the next one";
}

TEST_F(DosMemory, FreeingSomethingNotABlockFails) {
  const uint16_t seg = allocate(10).ax;
  EXPECT_EQ(release(uint16_t(seg + 1)).ax, 9);
  EXPECT_FALSE(release(seg).carry());
  EXPECT_TRUE(release(seg).carry()) << "a block freed twice";
  EXPECT_EQ(release(seg).ax, 9);
}

TEST_F(DosMemory, ResizeGrowsIntoFreeSpaceAndReportsTheMost) {
  const uint16_t seg = allocate(100).ax;
  EXPECT_FALSE(resize(seg, 50).carry());
  const pc::Regs other = allocate(49);  // fits exactly into the freed tail
  ASSERT_FALSE(other.carry());
  EXPECT_EQ(other.ax, seg + 51);
  // The neighbour at seg + 51 keeps this block from growing, so BX reports the 50 paragraphs it
  // already has.
  pc::Regs r = resize(seg, 60);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 8);
  EXPECT_EQ(r.bx, 50);
  EXPECT_FALSE(release(other.ax).carry());
  EXPECT_FALSE(resize(seg, 60).carry());
}

TEST_F(DosMemory, BrokenChainIsReported) {
  const uint16_t seg = allocate(10).ax;
  pc::poke(uint16_t(seg - 1), 0, 'X');  // the control block overwritten
  EXPECT_EQ(allocate(1).ax, 7);
}

TEST_F(MachineTest, DefaultArenaHoldsTheConfiguredMemory) {
  // FFFFh paragraphs are more than the arena holds, so the call fails and BX gives the largest
  // free block: 600000 / 16 = 37500.
  const pc::Regs r = dos(0x4800, 0xFFFF);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.bx, 600000 / 16);
}

}  // namespace
}  // namespace emu_test
