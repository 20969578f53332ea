// SEAMCHK.COM: checks the DOS seam, start-up code and run-time helpers on a
// real (or DOSBox's) PC. Writes one line per check to standard output,
// "ok NAME" or "FAIL NAME: detail", and "done" at the end.
//
//   SEAMCHK FILL   fills the memory above its own image with 55h and ends,
//                  so that the next program finds it dirty
//   SEAMCHK WORD1  W2   runs the checks; the tail must reach it unchanged
//
// Built like PIGMENTO.COM, on the same start-up code and seam.
#include <stddef.h>
#include <stdint.h>

#include "pc/pc.h"

extern "C" {
void* memcpy(void*, const void*, size_t);
void* memmove(void*, const void*, size_t);
void* memset(void*, int, size_t);
int memcmp(const void*, const void*, size_t);
extern char __bss_start[], __stack_bottom[], __bss_end[];
}

namespace {

char out[160];
uint16_t out_length;

void flush() {
  out[out_length] = '$';
  pc::Regs r;
  r.ax = 0x0900;
  pc::interrupt(pc::Vector::Dos, r, {out, uint16_t(out_length + 1), pc::BufferReg::DX});
  out_length = 0;
}

void put(const char* text) {
  while (*text && out_length < sizeof out - 3) out[out_length++] = *text++;
}

void put_hex(uint32_t value) {
  put(" ");
  for (int shift = 28; shift >= 0; shift -= 4) {
    char digit[2] = {"0123456789ABCDEF"[(value >> shift) & 15], 0};
    put(digit);
  }
}

int failures;

void check(bool ok, const char* name, uint32_t detail = 0) {
  put(ok ? "ok " : "FAIL ");
  put(name);
  if (!ok) {
    put(":");
    put_hex(detail);
    ++failures;
  }
  put("\r\n");
  flush();
}

// A global with a constructor: the start-up code must run .init_array.
struct Constructed {
  uint16_t value;
  Constructed() { value = 0x1234; }
};
Constructed constructed;

uint8_t big_bss[4096];

uint16_t psp_segment() {
  pc::Regs r;
  r.ax = 0x6200;
  pc::interrupt(pc::Vector::Dos, r);
  return r.bx;
}

uint16_t our_segment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// Keeps the compiler from folding the 64-bit divisions at compile time.
template <typename T>
T opaque(T value) {
  asm volatile("" : "+m"(value));
  return value;
}

void check_runtime() {
  uint8_t a[32], b[32];
  for (int i = 0; i < 32; ++i) a[i] = uint8_t(i);
  memcpy(b, a, 32);
  check(memcmp(a, b, 32) == 0 && b[31] == 31, "memcpy");
  memmove(a + 4, a, 20);  // forwards overlap: copied from the top down
  check(a[4] == 0 && a[23] == 19 && a[3] == 3, "memmove up", a[23]);
  for (int i = 0; i < 32; ++i) a[i] = uint8_t(i);
  memmove(a, a + 4, 20);
  check(a[0] == 4 && a[19] == 23 && a[20] == 20, "memmove down", a[19]);
  memset(b, 0xAB, 16);
  check(b[0] == 0xAB && b[15] == 0xAB && b[16] == 16, "memset");
  b[5] = 1;
  check(memcmp(a, b, 32) != 0 && memcmp(b, b, 0) == 0, "memcmp");

  const uint64_t n = opaque(uint64_t(0x123456789ABCDEF0ull)), d = opaque(uint64_t(0x12345ull));
  check(n / d == 0x100005B00205ull && n % d == 0xA497ull, "udivdi3 umoddi3", uint32_t(n / d));
  const int64_t sn = opaque(int64_t(-1000000000000ll)), sd = opaque(int64_t(7));
  check(sn / sd == -142857142857ll && sn % sd == -1, "divdi3 moddi3", uint32_t(sn % sd));
}

void check_startup(uint16_t psp) {
  check(constructed.value == 0x1234, "constructors", constructed.value);
  bool zero = true;
  for (uint8_t byte : big_bss) zero = zero && byte == 0;
  check(zero, "bss zeroed");
  check(psp == our_segment(), "psp is our segment", psp);
  uint32_t esp;
  asm("movl %%esp, %0" : "=r"(esp));
  check(esp > uint32_t(uintptr_t(__stack_bottom)) && esp < uint32_t(uintptr_t(__bss_end)), "stack in place",
        esp);
  uint16_t ss, ds, es;
  asm("movw %%ss, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2" : "=r"(ss), "=r"(ds), "=r"(es));
  check(ss == psp && ds == psp && es == psp, "segments", uint32_t(ss) << 16 | es);

  // The tail as given: " WORD1  W2" (blank first, case kept, two blanks).
  const char expected[] = " WORD1  w2\r";
  const uint8_t length = pc::peek(psp, 0x80);
  bool same = length == sizeof expected - 2;
  for (uint8_t i = 0; same && i < sizeof expected - 1; ++i) same = pc::peek(psp, uint16_t(0x81 + i)) == uint8_t(expected[i]);
  check(same, "command tail", length);
}

void check_interrupts(uint16_t psp) {
  pc::Regs r;
  r.ax = 0x0F00;  // video mode
  pc::interrupt(pc::Vector::Video, r);
  check(r.al() == pc::peek(pc::BiosDataSegment, 0x49) && r.ah() == 80, "int 10h mode", r.ax);

  r = {};
  r.ax = 0x2F00;  // DTA: ES:BX, the PSP's 80h at start
  pc::interrupt(pc::Vector::Dos, r);
  check(r.es == psp && r.bx == 0x80, "es out", uint32_t(r.es) << 16 | r.bx);

  r = {};
  r.ax = 0x4800;  // more memory than there is: carry, BX = largest block
  r.bx = 0xFFFF;
  pc::interrupt(pc::Vector::Dos, r);
  check(r.carry() && r.ax == 8 && r.bx > 0x1000, "carry out", uint32_t(r.ax) << 16 | r.bx);

  r = {};
  r.ax = 0x0100;  // keyboard check: nothing typed, zero flag set
  pc::interrupt(pc::Vector::Keyboard, r);
  check(r.zero(), "zero flag out", r.flags);

  r = {};
  r.ax = 0x1009;  // all palette registers into ES:DX
  uint8_t palette[17];
  memset(palette, 0xEE, sizeof palette);
  pc::interrupt(pc::Vector::Video, r, {palette, sizeof palette, pc::BufferReg::DX});
  check(palette[16] != 0xEE && palette[7] == 7, "buffer es:dx", palette[7]);

  r = {};
  r.ax = 0x0000;  // mouse reset
  pc::interrupt(pc::Vector::Mouse, r);
  check(r.ax == 0xFFFF || r.ax == 0, "int 33h", r.ax);

  r = {};
  r.ax = 0x8600;  // wait 1000 microseconds
  r.cx = 0;
  r.dx = 1000;
  pc::interrupt(pc::Vector::SystemServices, r);
  check(!r.carry(), "int 15h wait", r.flags);

  const char message[] = "dos string out\r\n$";
  r = {};
  r.ax = 0x0900;
  pc::interrupt(pc::Vector::Dos, r, {const_cast<char*>(message), sizeof message, pc::BufferReg::DX});
}

void check_memory(uint16_t psp) {
  pc::Regs r;
  r.ax = 0x4800;
  r.bx = 0x0400;  // 16 KiB
  pc::interrupt(pc::Vector::Dos, r);
  const uint16_t block = r.ax;
  check(!r.carry() && block > psp && block < psp + 0x1000, "block after shrink", uint32_t(block) << 16 | r.flags);
  if (r.carry()) return;

  pc::poke(block, 0, 0x5A);
  pc::poke_word(block, 0x3FFE, 0xBEEF);
  check(pc::peek(block, 0) == 0x5A && pc::peek_word(block, 0x3FFE) == 0xBEEF && pc::peek(block, 0x3FFF) == 0xBE,
        "peek poke far");

  uint8_t pattern[200], back[200];
  for (int i = 0; i < 200; ++i) pattern[i] = uint8_t(i * 7);
  pc::copy_to_far(block, 0x100, pattern, 200);
  memset(back, 0, sizeof back);
  pc::copy_from_far(back, block, 0x100, 200);
  check(memcmp(pattern, back, 200) == 0, "copy to and from far");
  uint16_t es;
  asm("movw %%es, %0" : "=r"(es));
  check(es == psp, "es kept", es);

  // Overlapping copies within far memory, both ways, and across segments
  // that name the same bytes.
  pc::copy_far(block, 0x110, block, 0x100, 200);
  check(pc::peek(block, 0x110) == 0 && pc::peek(block, 0x110 + 50) == uint8_t(50 * 7) &&
            pc::peek(block, 0x110 + 199) == uint8_t(199 * 7),
        "copy far up", pc::peek(block, 0x110 + 50));
  pc::copy_to_far(block, 0x100, pattern, 200);
  pc::copy_far(block, 0x100, uint16_t(block + 0x11), 0x0000, 184);  // from block:0110
  check(pc::peek(block, 0x100) == uint8_t(16 * 7) && pc::peek(block, 0x100 + 183) == uint8_t(199 * 7),
        "copy far down", pc::peek(block, 0x100 + 183));

  // Text video memory, off the visible page.
  pc::poke_word(pc::TextVideoSegment, 8000, 0x1E41);
  check(pc::peek_word(pc::TextVideoSegment, 8000) == 0x1E41, "video memory");

  r = {};
  r.ax = 0x4900;
  r.es = block;
  pc::interrupt(pc::Vector::Dos, r);
  check(!r.carry(), "free block", r.ax);
}

void check_ports() {
  // The input status register's vertical retrace bit comes and goes.
  bool seen_on = false, seen_off = false;
  for (uint32_t i = 0; i < 2000000 && !(seen_on && seen_off); ++i) {
    if (pc::port_in(0x3DA) & 0x08) seen_on = true;
    else seen_off = true;
  }
  check(seen_on && seen_off, "retrace at port 3dah");
  // CRTC cursor start register: write and read back.
  pc::port_out(0x3D4, 0x0A);
  const uint8_t old = pc::port_in(0x3D5);
  pc::port_out(0x3D5, uint8_t((old & 0xE0) | 0x05));
  const uint8_t now = pc::port_in(0x3D5);
  pc::port_out(0x3D5, old);
  check((now & 0x1F) == 0x05, "crtc out and in", now);
}

// Uses a few KiB of stack.
uint16_t deep(uint16_t n) {
  volatile uint8_t frame[64];
  frame[0] = uint8_t(n);
  return n == 0 ? 0 : uint16_t(frame[0] + deep(uint16_t(n - 1)));
}

// Dirties the .bss (not the stack in use) for the next program to find.
void fill_memory() { memset(__bss_start, 0x55, size_t(__stack_bottom - __bss_start)); }

}  // namespace

extern "C" uint8_t dos_main() {
  const uint16_t psp = psp_segment();
  if (pc::peek(psp, 0x80) == 5 && pc::peek(psp, 0x82) == 'F' && pc::peek(psp, 0x85) == 'L') {
    fill_memory();
    return 0;
  }
  check_startup(psp);
  check_runtime();
  check_interrupts(psp);
  check_memory(psp);
  check_ports();
  check(deep(40) == 820, "deep calls");
  put(failures == 0 ? "done\r\n" : "done with failures\r\n");
  flush();
  return uint8_t(failures);
}
