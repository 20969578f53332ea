// The run-time helpers that compiled code may call: there is no C library
// and the host's libgcc is 64-bit code. Unused ones fall away at link time
// (--gc-sections).
//
// Everything lives in the program's one segment (DS = ES), so the string
// instructions with 16-bit addressing do the work.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* dest, const void* src, size_t count) {
  void* d = dest;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(count) : : "memory");
  return dest;
}

void* memmove(void* dest, const void* src, size_t count) {
  if (dest <= src || static_cast<const uint8_t*>(src) + count <= dest) return memcpy(dest, src, count);
  void* d = static_cast<uint8_t*>(dest) + count - 1;
  const void* s = static_cast<const uint8_t*>(src) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return dest;
}

void* memset(void* dest, int value, size_t count) {
  void* d = dest;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return dest;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  const uint8_t* q = static_cast<const uint8_t*>(b);
  for (; count != 0; --count, ++p, ++q) {
    if (*p != *q) return int(*p) - int(*q);
  }
  return 0;
}

// 64-bit division, bit by bit.
static uint64_t divide_unsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t q = 0, r = 0;
  if (d != 0) {
    for (int bit = 63; bit >= 0; --bit) {
      r = (r << 1) | ((n >> bit) & 1);
      if (r >= d) {
        r -= d;
        q |= uint64_t(1) << bit;
      }
    }
  }
  if (remainder) *remainder = r;
  return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide_unsigned(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  divide_unsigned(n, d, &r);
  return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  const uint64_t q = divide_unsigned(n < 0 ? 0 - uint64_t(n) : uint64_t(n),
                                     d < 0 ? 0 - uint64_t(d) : uint64_t(d), nullptr);
  return negative ? int64_t(0 - q) : int64_t(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  divide_unsigned(n < 0 ? 0 - uint64_t(n) : uint64_t(n), d < 0 ? 0 - uint64_t(d) : uint64_t(d), &r);
  return n < 0 ? int64_t(0 - r) : int64_t(r);
}

// GCC asks for quotient and remainder at once where both are wanted.
uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) {
  return divide_unsigned(n, d, remainder);
}

int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder) {
  uint64_t r;
  const uint64_t q = divide_unsigned(n < 0 ? 0 - uint64_t(n) : uint64_t(n),
                                     d < 0 ? 0 - uint64_t(d) : uint64_t(d), &r);
  *remainder = n < 0 ? int64_t(0 - r) : int64_t(r);
  return (n < 0) != (d < 0) ? int64_t(0 - q) : int64_t(q);
}

// A pure virtual function called through a half-built object: end with the
// status of an abnormal end.
void __cxa_pure_virtual() {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4CFF)));
  __builtin_unreachable();
}

// The program ends through INT 21h AH=4Ch and never runs destructors of
// globals: registering one does nothing.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
int atexit(void (*)()) { return 0; }

}  // extern "C"

// Called by the deleting destructor of a class with a virtual destructor;
// nothing is ever allocated with new.
void operator delete(void*, unsigned) noexcept {}
void operator delete(void*) noexcept {}
