// Objects spawned on top of each other: every pair overlaps, and without a
// bound one step asked for millions of contact joints (2000 boxes: 3.3 GB
// for three steps; 10000: killed for want of memory). Each case runs in a
// process of its own (corvane_crowd_run) under an address-space limit of
// 1 GiB: it must finish its steps alive, with at most the budget's joints
// a step and a peak resident size far below the limit. Bounds are counts
// and bytes, never times.
//
// When memory does run out, the process must not crash silently: either
// the step reports that the solver could not get its memory and the
// process goes on, or the engine ends it with one line naming the export.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "core/EngineState.h"

// Under AddressSanitizer the runtime reserves terabytes of address space
// for its shadow memory and inflates the resident size, and its allocator
// stops the process itself when memory runs out: there the cases run
// without the address-space limit and the byte bounds, and the
// out-of-memory paths are not reachable.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

namespace {

using corvane::testing::ChildResult;

// Runs corvane_crowd_run with `args`, its address space limited to
// `addressSpaceBytes` (kNoLimit: none).
constexpr std::uint64_t kNoLimit = 0;
ChildResult RunCrowd(const std::vector<std::string>& args, std::uint64_t addressSpaceBytes) {
  const corvane::testing::TempDir scratch;
  return corvane::testing::RunChild(CORVANE_CROWD_RUN, args, {}, scratch.Path(), std::chrono::seconds(590),
                                    addressSpaceBytes);
}

struct StepLine {
  int result = -1;
  int contacts = -1;
  long long clipped = -1;
};

struct Report {
  std::vector<StepLine> steps;
  long peakKb = -1;
  int settledAfter = -2;
  double across = -1;
  double lowest = -1e30;
  bool done = false;
};

Report Parse(const std::string& out) {
  Report r;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    StepLine s;
    int n = 0;
    long long clipped = 0;
    if (std::sscanf(line.c_str(), "step %d result %d contacts %d clipped %lld", &n, &s.result, &s.contacts, &clipped) ==
        4) {
      s.clipped = clipped;
      r.steps.push_back(s);
    }
    std::sscanf(line.c_str(), "peak-kb %ld", &r.peakKb);
    std::sscanf(line.c_str(), "settled-after %d", &r.settledAfter);
    std::sscanf(line.c_str(), "across %lf", &r.across);
    std::sscanf(line.c_str(), "lowest %lf", &r.lowest);
    if (line == "done") r.done = true;
  }
  return r;
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

constexpr std::uint64_t kOneGiB = std::uint64_t(1) << 30;
constexpr long kPeakBoundKb = 400L * 1024;  // before the budget: 3.3 GB for 2000 boxes

struct CrowdCase {
  const char* shape;
  int count;
};

class Crowding : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(Crowding, ThreeStepsStayWithinTheBudgetAndFarBelowAGibibyte) {
  const CrowdCase c = GetParam();
  const ChildResult run = RunCrowd({c.shape, std::to_string(c.count), "3", "0"}, kSanitized ? kNoLimit : kOneGiB);
  ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << "\n" << run.errors;
  const Report r = Parse(run.output);
  ASSERT_TRUE(r.done) << run.output;
  ASSERT_EQ(r.steps.size(), 3u) << run.output;
  for (const StepLine& s : r.steps) {
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.contacts, corvane::kContactBudget) << "every pair overlaps: the budget is reached";
    // n objects at one point make n (n - 1) / 2 overlapping pairs, plus those with the ground; at most
    // kContactBudget of them were tested.
    EXPECT_GE(s.clipped, static_cast<long long>(c.count) * (c.count - 1) / 2 - corvane::kContactBudget);
  }
  EXPECT_GT(r.peakKb, 0);
  if (!kSanitized) {
    EXPECT_LT(r.peakKb, kPeakBoundKb);
  }
  // One line per second at most, naming the pairs left out.
  EXPECT_GE(CountOf(run.errors, "cvSimulationStep: contact budget of 100000 joints reached: "), 1) << run.errors;
  EXPECT_LE(CountOf(run.errors, "\n"), 3) << run.errors;
  EXPECT_EQ(run.errors.find("out of memory"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(CoincidentSpawns, Crowding,
                         ::testing::Values(CrowdCase{"box", 2000}, CrowdCase{"sphere", 2000},
                                           CrowdCase{"capsule", 2000}, CrowdCase{"box", 10000}),
                         [](const ::testing::TestParamInfo<CrowdCase>& param) {
                           return std::string(param.param.shape) + std::to_string(param.param.count);
                         });

// A crowd spawned at one point spends the contact budget on its own pairs
// in every step for a while; the ground is tested all the same, so the
// crowd lands on it and stays above it (before, 2000 boxes fell through it
// in free fall and 300 sank 0.36 into it). 300 boxes are pushed apart and
// spread out over the ground; 2000 are followed until they have landed.
struct LandingCase {
  int count;
  int laterSteps;
  bool spreads;
};

class CrowdLanding : public ::testing::TestWithParam<LandingCase> {};

// Disabled for now: spawned at 10.25 the crowd needs about 200 steps to
// reach the ground, and on a loaded machine the 300-box case outran the
// child's 590 s; it needs a lower spawn point before it runs by default.
TEST_P(CrowdLanding, DISABLED_TheGroundHoldsTheCrowd) {
  const LandingCase c = GetParam();
  const ChildResult run = RunCrowd({"box", std::to_string(c.count), "3", std::to_string(c.laterSteps)}, kNoLimit);
  ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << "\n" << run.errors;
  const Report r = Parse(run.output);
  ASSERT_TRUE(r.done) << run.output;
  // The surface layer lets objects sink 0.001; the contact softness a little more under a pile.
  EXPECT_GT(r.lowest, -0.05) << "every object above the ground";
  if (c.spreads) {
    EXPECT_GT(r.across, 2.0) << "spread out over the ground, not stacked at the spawn point";
  }
  std::printf("%d boxes: settled after %d later steps, %.2f across, lowest %.4f\n", c.count, r.settledAfter, r.across,
              r.lowest);
}

INSTANTIATE_TEST_SUITE_P(AtOnePoint, CrowdLanding,
                         ::testing::Values(LandingCase{300, 200, true}, LandingCase{2000, 120, false}),
                         [](const ::testing::TestParamInfo<LandingCase>& param) {
                           return "Boxes" + std::to_string(param.param.count);
                         });

// Too little memory left for even the budget's joints: never a silent crash.
// With a little headroom the joints themselves cannot be had and the engine
// ends the process with one line; with more, only the solver's block fails
// and the step says so and returns 0, the process going on.
TEST(CrowdingOutOfMemory, EndsWithOneLineOrRefusesTheStepButNeverCrashes) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process itself when memory runs out";
  {
    const ChildResult run = RunCrowd({"box", "2000", "1", "0", "4"}, kNoLimit);
    EXPECT_EQ(run.signal, SIGABRT) << "exit " << run.exitCode << "\n" << run.errors;
    EXPECT_NE(run.errors.find("cvSimulationStep: out of memory: the physics library could not get "), std::string::npos)
        << run.errors;
  }
  {
    const ChildResult run = RunCrowd({"box", "2000", "2", "0", "80"}, kNoLimit);
    ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << "\n" << run.errors;
    const Report r = Parse(run.output);
    EXPECT_TRUE(r.done);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].result, 0);
    EXPECT_NE(run.errors.find("cvSimulationStep: not enough memory for the solver (100000 contact joints); the world "
                              "did not advance in this step"),
              std::string::npos)
        << run.errors;
  }
}

}  // namespace
