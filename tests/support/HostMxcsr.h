// Reading and setting the SSE control and status register (MXCSR) as a host
// program does, for the tests and benchmarks of the host's floating-point
// state (x86 only).
#pragma once

#include <cstdint>

namespace corvane::testing {

inline std::uint32_t ReadMxcsr() {
  std::uint32_t value;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
  return value;
}

inline void WriteMxcsr(std::uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }

}  // namespace corvane::testing
