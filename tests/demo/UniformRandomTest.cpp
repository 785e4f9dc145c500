// The demo's random source: the PCG32 algorithm, the float conversion at its
// edges, the fixed start, and the spread of the values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "UniformRandom.h"

namespace cv01::test {
namespace {

TEST(UniformRandom, MatchesThePublishedPcg32Outputs) {
  // The PCG32 reference demo seeds with initstate 42, sequence 54 and prints
  // these six outputs first. Its seeding: increment (54 << 1) | 1, state 0,
  // one step, add 42, one step.
  constexpr uint64_t kMultiplier = 6364136223846793005ULL;
  const uint64_t increment = (54ULL << 1U) | 1U;
  uint64_t state = 0U * kMultiplier + increment;
  state += 42U;
  state = state * kMultiplier + increment;
  UniformRandom random(state, increment);
  const std::array<uint32_t, 6> published = {0xa15c02b7U, 0x7b47f409U, 0xba1d3330U,
                                             0x83d2f293U, 0xbfa4784bU, 0xcbed606eU};
  for (const uint32_t expected : published) {
    EXPECT_EQ(random.NextBits(), expected);
  }
}

TEST(UniformRandom, FloatsUseTheTop24BitsAndStayBelowOne) {
  struct Case {
    uint32_t bits;
    float value;
  };
  const std::array<Case, 5> cases = {{
      {0x00000000U, 0.0F},
      {0x000000FFU, 0.0F},
      {0x00000100U, 0x1.0p-24F},
      {0x80000000U, 0.5F},
      {0xFFFFFFFFU, 1.0F - 0x1.0p-24F},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(UniformRandom::UnitFloat(c.bits), c.value) << std::hex << c.bits;
  }
}

TEST(UniformRandom, EveryFreshGeneratorGivesTheSameSequence) {
  UniformRandom first;
  UniformRandom second;
  UniformRandom other(1, 1);
  bool differsFromOther = false;
  for (int i = 0; i < 1000; ++i) {
    const float value = first.Next();
    ASSERT_EQ(value, second.Next()) << "draw " << i;
    differsFromOther = differsFromOther || value != other.Next();
  }
  EXPECT_TRUE(differsFromOther) << "the start state has no effect";
}

TEST(UniformRandom, ValuesAreSpreadEvenlyOverTheUnitInterval) {
  constexpr int kDraws = 1 << 20;
  constexpr int kBins = 32;
  std::array<int, kBins> bins{};
  UniformRandom random;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.Next();
    ASSERT_GE(value, 0.0F);
    ASSERT_LT(value, 1.0F);
    ++bins[static_cast<size_t>(value * kBins)];
  }
  // 32768 expected per bin, standard deviation about 180.
  for (int bin = 0; bin < kBins; ++bin) {
    EXPECT_NEAR(bins[static_cast<size_t>(bin)], kDraws / kBins, 1000) << "bin " << bin;
  }
}

}  // namespace
}  // namespace cv01::test
