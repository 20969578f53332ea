// DOS memory blocks: a chain of memory control blocks in PC memory, each
// paragraph-sized header followed by its block; the last is marked 'Z'.
// Free neighbours are merged when the chain is next searched, as DOS does.
#include <cstring>

#include "pc/emu/dos_services.h"

namespace emu::dos {

namespace {

constexpr uint8_t MiddleBlock = 'M', LastBlock = 'Z';
constexpr uint16_t FreeOwner = 0;
constexpr uint16_t ConventionalTop = 0xA000;  // first segment above 640 KiB

MemoryControlBlock read_mcb(const Board& board, uint16_t segment) {
  MemoryControlBlock m;
  std::memcpy(&m, board.memory.at(uint32_t(segment) * 16), sizeof m);
  return m;
}

void write_mcb(Board& board, uint16_t segment, const MemoryControlBlock& m) {
  std::memcpy(board.memory.at(uint32_t(segment) * 16), &m, sizeof m);
}

bool valid(const MemoryControlBlock& m) { return m.kind == MiddleBlock || m.kind == LastBlock; }
uint16_t next_of(uint16_t segment, const MemoryControlBlock& m) { return uint16_t(segment + 1 + m.paragraphs); }

// Merges the free blocks that follow a free block at `segment` into it.
bool merge_free(Board& board, uint16_t segment, MemoryControlBlock& m) {
  while (m.kind == MiddleBlock) {
    const uint16_t next = next_of(segment, m);
    const MemoryControlBlock n = read_mcb(board, next);
    if (!valid(n)) return false;
    if (n.owner != FreeOwner) break;
    m.paragraphs = uint16_t(m.paragraphs + 1 + n.paragraphs);
    m.kind = n.kind;
  }
  write_mcb(board, segment, m);
  return true;
}

// Cuts the block at `segment` to `paragraphs`; the rest becomes a free block.
void split(Board& board, uint16_t segment, MemoryControlBlock& m, uint16_t paragraphs) {
  if (m.paragraphs <= paragraphs) return;
  MemoryControlBlock rest{};
  rest.kind = m.kind;
  rest.owner = FreeOwner;
  rest.paragraphs = uint16_t(m.paragraphs - paragraphs - 1);
  write_mcb(board, uint16_t(segment + 1 + paragraphs), rest);
  m.kind = MiddleBlock;
  m.paragraphs = paragraphs;
  write_mcb(board, segment, m);
}

// The control block of the block at `block` (its first paragraph), found
// on the chain; 0 when there is none, `trashed` when the chain is broken.
uint16_t find_block(const Board& board, uint16_t block, bool& trashed) {
  trashed = false;
  uint16_t segment = board.dos.arena;
  for (;;) {
    const MemoryControlBlock m = read_mcb(board, segment);
    if (!valid(m)) {
      trashed = true;
      return 0;
    }
    if (uint16_t(segment + 1) == block) return segment;
    if (m.kind == LastBlock) return 0;
    segment = next_of(segment, m);
  }
}

}  // namespace

void build_arena(Board& board, uint16_t psp, uint32_t free_bytes) {
  board.dos.arena = uint16_t(psp - 1);
  constexpr uint16_t ProgramParagraphs = sizeof(ProgramSegmentPrefix) / 16;
  MemoryControlBlock program{};
  program.kind = MiddleBlock;
  program.owner = psp;
  program.paragraphs = ProgramParagraphs;
  std::memcpy(program.name, "PIGMENTO", 8);
  write_mcb(board, board.dos.arena, program);

  const uint16_t free_segment = uint16_t(psp + ProgramParagraphs);
  const uint32_t room = uint32_t(ConventionalTop - free_segment - 1);
  const uint32_t paragraphs = std::min<uint32_t>(free_bytes / 16, room);
  MemoryControlBlock rest{};
  rest.kind = LastBlock;
  rest.owner = FreeOwner;
  rest.paragraphs = uint16_t(paragraphs);
  write_mcb(board, free_segment, rest);
}

// 48h: BX = paragraphs -> AX = segment; or AX = 8 and BX = the largest block.
void allocate_block(Call& call) {
  Board& board = call.board;
  const uint16_t wanted = call.r.bx;
  uint16_t largest = 0;
  uint16_t segment = board.dos.arena;
  for (;;) {
    MemoryControlBlock m = read_mcb(board, segment);
    if (!valid(m)) return call.fail(ArenaTrashed);
    if (m.owner == FreeOwner) {
      if (!merge_free(board, segment, m)) return call.fail(ArenaTrashed);
      if (m.paragraphs >= wanted) {
        split(board, segment, m, wanted);
        m.owner = board.dos.psp;
        write_mcb(board, segment, m);
        call.set_carry(false);
        call.r.ax = uint16_t(segment + 1);
        return;
      }
      if (m.paragraphs > largest) largest = m.paragraphs;
    }
    if (m.kind == LastBlock) break;
    segment = next_of(segment, m);
  }
  call.fail(NotEnoughMemory);
  call.r.bx = largest;
}

// 49h: ES = segment of the block.
void free_block(Call& call) {
  Board& board = call.board;
  bool trashed;
  const uint16_t segment = find_block(board, call.r.es, trashed);
  if (trashed) return call.fail(ArenaTrashed);
  MemoryControlBlock m = read_mcb(board, segment);
  if (segment == 0 || m.owner == FreeOwner) return call.fail(InvalidBlock);
  m.owner = FreeOwner;
  write_mcb(board, segment, m);
  call.set_carry(false);
}

// 4Ah: ES = segment of the block, BX = new size in paragraphs; on failure
// AX = 8 and BX = the most the block can have.
void resize_block(Call& call) {
  Board& board = call.board;
  bool trashed;
  const uint16_t segment = find_block(board, call.r.es, trashed);
  if (trashed) return call.fail(ArenaTrashed);
  MemoryControlBlock m = read_mcb(board, segment);
  if (segment == 0 || m.owner == FreeOwner) return call.fail(InvalidBlock);
  const uint16_t wanted = call.r.bx;
  const uint16_t original = m.paragraphs;
  // Grow into the free blocks behind it.
  while (m.paragraphs < wanted && m.kind == MiddleBlock) {
    const uint16_t next = next_of(segment, m);
    const MemoryControlBlock n = read_mcb(board, next);
    if (!valid(n)) return call.fail(ArenaTrashed);
    if (n.owner != FreeOwner) break;
    m.paragraphs = uint16_t(m.paragraphs + 1 + n.paragraphs);
    m.kind = n.kind;
  }
  write_mcb(board, segment, m);
  if (m.paragraphs < wanted) {
    const uint16_t most = m.paragraphs;
    split(board, segment, m, original);  // the block stays as it was
    call.fail(NotEnoughMemory);
    call.r.bx = most;
    return;
  }
  split(board, segment, m, wanted);
  call.set_carry(false);
}

}  // namespace emu::dos
