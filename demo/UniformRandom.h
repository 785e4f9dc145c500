// The process-wide source of the demo's random numbers: uniform 32-bit floats
// in [0, 1).
//
// Algorithm: PCG32 (the XSH-RR output function on a 64-bit linear
// congruential state, multiplier 6364136223846793005), 32 bits per step. A
// float is made from the top 24 bits of one output, times 2^-24, so every
// value is exact, the largest is 1 - 2^-24 and 1 is never returned.
//
// The generator is never seeded: it always starts from the same state, so
// every freshly started program sees the same sequence. One instance lives as
// long as the program and is shared by all of its runs.
#pragma once

#include <cstdint>

namespace cv01 {

class UniformRandom {
 public:
  // The fixed start state that the program always uses.
  UniformRandom();
  // Any other state (`increment` is made odd); for checking the algorithm.
  UniformRandom(uint64_t state, uint64_t increment);

  // The next value in [0, 1).
  float Next();
  // The next raw 32-bit output.
  uint32_t NextBits();

  // The float that a raw output stands for: its top 24 bits times 2^-24.
  static float UnitFloat(uint32_t bits);

 private:
  uint64_t state_;
  uint64_t increment_;
};

}  // namespace cv01
