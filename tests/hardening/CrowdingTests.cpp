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
#include "physics/CrowdPolicy.h"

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
// `addressSpaceBytes` (kNoLimit: none), ended after `patience`.
constexpr std::uint64_t kNoLimit = 0;
ChildResult RunCrowd(const std::vector<std::string>& args, std::uint64_t addressSpaceBytes,
                     std::chrono::seconds patience = std::chrono::seconds(590)) {
  const corvane::testing::TempDir scratch;
  return corvane::testing::RunChild(CORVANE_CROWD_RUN, args, {}, scratch.Path(), patience, addressSpaceBytes);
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
  double deepest = -1e30;
  double highest = 1e30;
  long peakEndKb = -1;
  bool finite = false;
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
    std::sscanf(line.c_str(), "deepest %lf", &r.deepest);
    std::sscanf(line.c_str(), "highest %lf", &r.highest);
    std::sscanf(line.c_str(), "peak-end-kb %ld", &r.peakEndKb);
    int finite = 0;
    if (std::sscanf(line.c_str(), "finite %d", &finite) == 1) r.finite = finite == 1;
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
  for (std::size_t i = 0; i < r.steps.size(); ++i) {
    const StepLine& s = r.steps[i];
    EXPECT_EQ(s.result, 1);
    if (i == 0) {
      EXPECT_EQ(s.contacts, corvane::kContactBudget) << "every pair overlaps: the budget is reached";
    } else {
      // The first step has seen the crowd: each object gets a share of its pairs, at most
      // kCrowdJointsPerObject joints and the points of one pair more.
      EXPECT_GT(s.contacts, 0);
      EXPECT_LE(s.contacts,
                (corvane::physics::kCrowdJointsPerObject + corvane::physics::kCrowdPointsPerPair) * c.count / 2);
    }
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
// crowd stays above it (before, 2000 boxes fell through it in free fall and
// 300 sank 0.36 into it). The crowd is spawned just above the ground (the
// boxes' lowest corner 0.02 above it), so that it lands at once: each
// case checks, after every one of a bounded number of steps, that the
// ground holds, and at the end that every value is finite and the crowd
// has spread out. The steps it takes to settle are measured by the long
// cases (CrowdSettling), which follow the crowd until it is at rest.
struct LandingCase {
  int count;
  int steps;
  double across;  // how far (horizontally) the crowd has spread at least after those steps
};

constexpr const char* kJustAboveTheGround = "0.25";
// The surface layer lets objects sink 0.001; the contact softness under a
// crowd pressed into the ground, and the bounded speed at which ODE pushes
// overlaps apart, let some sink further for a few steps (measured: 0.05
// in the first 40 steps of 300 boxes, 0.20 at worst until they settle).
// Falling through means sinking without bound.
constexpr double kGroundTolerance = 0.25;

ChildResult RunLanding(int count, int steps, std::chrono::seconds patience = std::chrono::seconds(590)) {
  return RunCrowd({"--at", kJustAboveTheGround, "box", std::to_string(count), "0", std::to_string(steps)}, kNoLimit,
                  patience);
}

void ExpectTheGroundHeld(const ChildResult& run, const Report& r) {
  ASSERT_TRUE(r.done) << run.output << run.errors;
  EXPECT_TRUE(r.finite) << "every position, orientation and velocity finite";
  EXPECT_GT(r.deepest, -kGroundTolerance) << "every object above the ground after every step";
  EXPECT_GT(r.lowest, -kGroundTolerance) << "every object above the ground at the end";
}

class CrowdLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(CrowdLanding, TheGroundHoldsTheCrowd) {
  const LandingCase c = GetParam();
  const ChildResult run = RunLanding(c.count, c.steps);
  ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << "\n" << run.errors;
  const Report r = Parse(run.output);
  ExpectTheGroundHeld(run, r);
  EXPECT_GT(r.across, c.across) << "spreading out, not stacked at the spawn point";
  std::printf("%d boxes after %d steps: %.2f across, lowest %.4f, deepest %.4f\n", c.count, c.steps, r.across, r.lowest,
              r.deepest);
}

// 2000 boxes at one point spend the whole budget on themselves in their
// first step; from the second on each gets a share of its pairs
// (physics/CrowdPolicy.h): a few steps show the ground holding them while
// they begin to push apart; CrowdSettling follows them until they rest.
INSTANTIATE_TEST_SUITE_P(AtOnePoint, CrowdLanding,
                         ::testing::Values(LandingCase{300, 60, 1.0}, LandingCase{2000, 8, 0.05}),
                         [](const ::testing::TestParamInfo<LandingCase>& param) {
                           return "Boxes" + std::to_string(param.param.count);
                         });

// The whole landing, followed until the crowd is at rest (no more than one
// object in a hundred still in the step and faster than 0.05): the crowd
// rests on the ground, spread out, no box ever got higher than kHighestTop
// above it, the process's memory stayed below 100 MB, and the number of
// steps it took is printed (how long it takes is the benchmark's to say).
// Measured 4 January 2027 on the project's machine at load 10 to 13: 300
// boxes settle in 859 steps, no box above 1.21, 77 MB, the run 5 s; 2000 in
// 2034 steps (48 s of processor time), no box above 1.83, 79 MB, the run
// 87 s. Before the crowd was handled apart, 300 settled in 876 steps with a
// box thrown up to 8.5, and 2000 took 1198 steps and 14 minutes, a box
// 3.07 high by step 160.
struct SettlingCase {
  int count;
  int maxSteps;
};

class CrowdSettling : public ::testing::TestWithParam<SettlingCase> {};

// No box is thrown or stacked higher than this above the ground, at any step.
constexpr double kHighestTop = 2.0;
// The whole run's peak resident size, in KiB: below 100 MB.
constexpr long kSettlingPeakBoundKb = 100L * 1000 * 1000 / 1024;

TEST_P(CrowdSettling, TheCrowdComesToRestOnTheGround) {
  const SettlingCase c = GetParam();
  const ChildResult run = RunLanding(c.count, c.maxSteps, std::chrono::seconds(590));
  ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << "\n" << run.errors;
  const Report r = Parse(run.output);
  ExpectTheGroundHeld(run, r);
  EXPECT_GT(r.across, 2.0) << "spread out over the ground";
  EXPECT_GT(r.settledAfter, 0) << "at rest within " << c.maxSteps << " steps\n" << run.output;
  EXPECT_LT(r.highest, kHighestTop) << "no box higher above the ground after any step";
  EXPECT_GT(r.peakEndKb, 0);
  if (!kSanitized) {
    EXPECT_LT(r.peakEndKb, kSettlingPeakBoundKb);
  }
  std::printf("%d boxes: settled after %d steps, %.2f across, lowest %.4f, deepest %.4f, highest %.4f, peak %ld KiB\n",
              c.count, r.settledAfter, r.across, r.lowest, r.deepest, r.highest, r.peakEndKb);
}

INSTANTIATE_TEST_SUITE_P(AtOnePoint, CrowdSettling,
                         ::testing::Values(SettlingCase{300, 3000}, SettlingCase{2000, 3000}),
                         [](const ::testing::TestParamInfo<SettlingCase>& param) {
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
