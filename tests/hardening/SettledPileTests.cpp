// The contact budget never touches an ordinary scene: the benchmark's saved
// piles and settled piles of 10000 objects step bit for bit as the same
// world written directly on ODE (bench/Worlds.*, which has no budget), and
// the most contact joints any of their steps makes stays far below the
// budget.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <string>

#include "EngineFixture.h"
#include "Pile.h"
#include "Scenes.h"
#include "Worlds.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {
namespace {

using bench::EngineWorld;
using bench::RawWorld;
using bench::World;

// Silences the engine's traces (and the raw side's nothing) for a while.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    FILE* sink = std::fopen("/dev/null", "w");
    dup2(fileno(sink), fileno(stdout));
    std::fclose(sink);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, fileno(stdout));
    close(saved_);
  }

 private:
  int saved_ = -1;
};

int FirstDifference(const World& a, const World& b) {
  if (a.BodyCount() != b.BodyCount()) return 0;
  for (int i = 0; i < a.BodyCount(); ++i) {
    if (!(bench::ReadBody(a.Body(i)) == bench::ReadBody(b.Body(i)))) return i;
  }
  return -1;
}

// Steps both sides `steps` times, each with its own ODE random seed, and
// returns the most contact joints one engine step made.
int StepBoth(EngineWorld& engine, RawWorld& raw, bench::SeedSlot& engineSeed, bench::SeedSlot& rawSeed, int steps) {
  int most = 0;
  for (int s = 0; s < steps; ++s) {
    engineSeed.Enter();
    engine.Step();
    engineSeed.Leave();
    most = std::max(most, Engine().physics.contactsThisStep);
    EXPECT_EQ(Engine().physics.clippedPairsThisStep, 0);
    rawSeed.Enter();
    raw.Step();
    rawSeed.Leave();
  }
  return most;
}

class SettledPiles : public EngineFixture {};

// The benchmark's largest saved pile of the demo's schedule, continued for
// one more box (110 steps) on both sides.
TEST_F(SettledPiles, SavedDemoPileStepsBitwiseAsRawOdeFarBelowTheBudget) {
  QuietStdout quiet;
  for (int boxes : {1000}) {
    bench::Pile pile;
    const std::string error = bench::LoadPile(bench::PilePath(CORVANE_BENCH_PILES, boxes), pile);
    ASSERT_EQ(error, "");
    EngineWorld engine;
    RawWorld raw;
    bench::ScheduleState engineSchedule;
    bench::ScheduleState rawSchedule;
    bench::RestorePile(engine, pile, engineSchedule);
    bench::RestorePile(raw, pile, rawSchedule);
    int most = 0;
    for (int spawn = 0; spawn < 1; ++spawn) {
      const bench::SpawnValues ve = bench::NextSpawn(engineSchedule.random);
      const bench::SpawnValues vr = bench::NextSpawn(rawSchedule.random);
      engine.SpawnDemoBox(ve);
      raw.SpawnDemoBox(vr);
      most = std::max(most, StepBoth(engine, raw, engineSchedule.seed, rawSchedule.seed, bench::kStepsPerSpawn));
    }
    EXPECT_EQ(FirstDifference(engine, raw), -1) << "pile of " << boxes;
    EXPECT_LT(most, kContactBudget / 10) << "pile of " << boxes;
    std::fprintf(stderr, "pile of %d boxes: at most %d contact joints in a step\n", boxes, most);
  }
}

// 10000 objects laid in touching layers, stepped until they have settled.
TEST_F(SettledPiles, TenThousandObjectsStepBitwiseAsRawOdeBelowTheBudget) {
  QuietStdout quiet;
  for (bench::SceneKind kind : {bench::SceneKind::kBoxes, bench::SceneKind::kMixed}) {
    EngineWorld engine;
    RawWorld raw;
    bench::SeedSlot engineSeed;
    bench::SeedSlot rawSeed;
    engine.Create();
    engineSeed.Leave();
    raw.Create();
    rawSeed.Leave();
    bench::BuildRestingScene(engine, kind, kObjectCapacity);
    bench::BuildRestingScene(raw, kind, kObjectCapacity);
    const int most = StepBoth(engine, raw, engineSeed, rawSeed, 20);
    EXPECT_EQ(FirstDifference(engine, raw), -1) << bench::SceneName(kind);
    EXPECT_LT(most, kContactBudget) << bench::SceneName(kind);
    std::fprintf(stderr, "10000 resting %s: at most %d contact joints in a step\n", bench::SceneName(kind), most);
  }
}

}  // namespace
}  // namespace corvane::testing
