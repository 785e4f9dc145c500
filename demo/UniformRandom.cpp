#include "UniformRandom.h"

namespace cv01 {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The fixed start: the generator's customary default state and stream.
constexpr uint64_t kStartState = 0x853c49e6748fea9bULL;
constexpr uint64_t kStartIncrement = 0xda3e39cb94b95bdbULL;

}  // namespace

UniformRandom::UniformRandom() : UniformRandom(kStartState, kStartIncrement) {}

UniformRandom::UniformRandom(uint64_t state, uint64_t increment) : state_(state), increment_(increment | 1U) {}

uint32_t UniformRandom::NextBits() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorShifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rotation = static_cast<uint32_t>(old >> 59U);
  return (xorShifted >> rotation) | (xorShifted << ((0U - rotation) & 31U));
}

float UniformRandom::UnitFloat(uint32_t bits) {
  // 24 bits fit a float's significand, so both the value and the scaling by
  // a power of two are exact.
  return static_cast<float>(bits >> 8U) * 0x1.0p-24F;
}

float UniformRandom::Next() { return UnitFloat(NextBits()); }

}  // namespace cv01
