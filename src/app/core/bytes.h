// Plain byte helpers for records and buffers (no standard library here).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace app {

// Sets `count` bytes at `data` to zero: how the program's two global records
// are put back to their start state before each run.
inline void clear_bytes(void* data, size_t count) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) p[i] = 0;
}

}  // namespace app
