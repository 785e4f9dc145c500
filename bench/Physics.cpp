// Physics: the demo's schedule through the engine's exports against the same
// schedule on raw ODE, in lockstep: every frame's spawn and each of its two
// steps run on one side and then on the other (which side goes first
// alternates by frame), each side with its own ODE random seed (Worlds.h),
// each call timed on its own. Both start from the same saved pile (Pile.h)
// and end every window with bitwise equal bodies, which is checked.
//
// Large settled piles (the saved pile of 1000 and 10000 objects laid in
// touching layers) are also stepped on both sides and compared bit for bit,
// with the most contact joints an engine step made against the engine's
// contact budget: the budget must never touch an ordinary scene.
//
// Figures: microseconds per step are the mean over a run's steps (spawns
// included), median over the runs; the ratio is the median over every step
// of engine time / raw time for that same step.
#include <algorithm>
#include <string>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "Pile.h"
#include "Scenes.h"
#include "Worlds.h"
#include "core/EngineState.h"

namespace bench {

namespace {

struct Side {
  explicit Side(World& w) : world(w) {}
  World& world;
  ScheduleState schedule;
  double seconds = 0.0;             // steps and spawns
  std::vector<double> stepSeconds;  // each step on its own, in order
  long steps = 0;
};

// One frame of the schedule on one side: the spawn if due, then two steps.
void Frame(Side& side, bool spawns) {
  if (spawns) {
    const SpawnValues v = NextSpawn(side.schedule.random);
    side.schedule.seed.Enter();
    const auto start = Clock::now();
    side.world.SpawnDemoBox(v);
    side.seconds += Seconds(start, Clock::now());
    side.schedule.seed.Leave();
    side.schedule.boxes += 1;
  }
  for (int s = 0; s < kStepsPerFrame; ++s) {
    side.schedule.seed.Enter();
    const auto start = Clock::now();
    side.world.Step();
    const double seconds = Seconds(start, Clock::now());
    side.seconds += seconds;
    side.stepSeconds.push_back(seconds);
    side.schedule.seed.Leave();
    side.steps += 1;
  }
}

void LockstepFrames(Side& engine, Side& raw, int frames) {
  for (int f = 0; f < frames; ++f) {
    const bool engineSpawns = engine.schedule.counter.NextFrameSpawns();
    const bool rawSpawns = raw.schedule.counter.NextFrameSpawns();
    if (f % 2 == 0) {
      Frame(engine, engineSpawns);
      Frame(raw, rawSpawns);
    } else {
      Frame(raw, rawSpawns);
      Frame(engine, engineSpawns);
    }
  }
}

// The median over all steps of engine time / raw ODE time for the same step
// (the same computation on the same state): robust against a step that an
// interrupt or another process happened to hit on one side.
double MedianStepRatio(const std::vector<double>& engine, const std::vector<double>& raw) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < engine.size() && i < raw.size(); ++i) {
    if (raw[i] > 0.0) ratios.push_back(engine[i] / raw[i]);
  }
  return Median(ratios);
}

bool SameBodies(const World& a, const World& b) {
  if (a.BodyCount() != b.BodyCount()) return false;
  for (int i = 0; i < a.BodyCount(); ++i) {
    if (!(ReadBody(a.Body(i)) == ReadBody(b.Body(i)))) return false;
  }
  return true;
}

}  // namespace

void PhysicsSection(const Options& options, std::vector<Row>& rows) {
  EngineWorld engineWorld;
  RawWorld rawWorld;

  // From the first box: both sides run the demo's schedule to 100 boxes and
  // must end where the saved pile of 100 is.
  {
    Side engine(engineWorld);
    Side raw(rawWorld);
    StartSchedule(engineWorld, engine.schedule);
    StartSchedule(rawWorld, raw.schedule);
    const int target = options.quick ? 30 : 100;
    const int frames = kFramesPerSpawn * target - 1;  // up to just before box target + 1
    LockstepFrames(engine, raw, frames);
    const bool same = SameBodies(engineWorld, rawWorld);
    std::string pileCheck = "no saved pile";
    Pile pile;
    if (LoadPile(PilePath(options.piles, target), pile).empty()) {
      const Pile now = CapturePile(rawWorld, raw.schedule.boxes, raw.schedule.seed.seed);
      const bool equal = now.seed == pile.seed && now.bodies == pile.bodies;
      pileCheck = equal ? "equal to the saved pile" : "DIFFERS from the saved pile";
    }
    const double e = engine.seconds * 1e6 / static_cast<double>(engine.steps);
    const double r = raw.seconds * 1e6 / static_cast<double>(raw.steps);
    const double stepRatio = MedianStepRatio(engine.stepSeconds, raw.stepSeconds);
    Progress("physics boxes 1..%d from scratch: engine %.1f us/step, raw %.1f us/step, step ratio %.3f", target, e, r,
             stepRatio);
    rows.push_back({"physics", Format("boxes 1..%d from the start, us/step", target), Format("%.1f", e),
                    Format("%.1f", r), Format("%.3f", stepRatio),
                    Format("one run of %ld steps (mean ratio %.3f); bodies %s, %s", engine.steps, e / r,
                           same ? "bitwise equal" : "DIFFER", pileCheck.c_str())});
  }

  // Large settled piles: bitwise equal, and how close to the contact budget.
  {
    std::string notes;
    bool allSame = true;
    int most = 0;
    Pile pile;
    const std::string error = LoadPile(PilePath(options.piles, 1000), pile);
    if (error.empty()) {
      Side engine(engineWorld);
      Side raw(rawWorld);
      RestorePile(engineWorld, pile, engine.schedule);
      RestorePile(rawWorld, pile, raw.schedule);
      for (int f = 0; f < kFramesPerSpawn; ++f) {
        LockstepFrames(engine, raw, 1);
        most = std::max(most, corvane::Engine().physics.contactsThisStep);
      }
      const bool same = SameBodies(engineWorld, rawWorld);
      allSame = allSame && same;
      notes += Format("pile of 1000, %ld steps: %s; ", engine.steps, same ? "bitwise equal" : "DIFFER");
    } else {
      notes += error + "; ";
    }
    for (SceneKind kind : {SceneKind::kBoxes, SceneKind::kMixed}) {
      SeedSlot engineSeed;
      SeedSlot rawSeed;
      engineWorld.Create();
      engineSeed.Leave();
      rawWorld.Create();
      rawSeed.Leave();
      BuildRestingScene(engineWorld, kind, 10000);
      BuildRestingScene(rawWorld, kind, 10000);
      const int steps = options.quick ? 5 : 20;
      for (int i = 0; i < steps; ++i) {
        engineSeed.Enter();
        engineWorld.Step();
        engineSeed.Leave();
        most = std::max(most, corvane::Engine().physics.contactsThisStep);
        rawSeed.Enter();
        rawWorld.Step();
        rawSeed.Leave();
      }
      const bool same = SameBodies(engineWorld, rawWorld);
      allSame = allSame && same;
      notes += Format("10000 resting %s, %d steps: %s; ", SceneName(kind), steps, same ? "bitwise equal" : "DIFFER");
    }
    Progress("physics settled piles: %s most joints in a step %d (budget %d)", allSame ? "bitwise equal," : "DIFFER,",
             most, corvane::kContactBudget);
    rows.push_back({"physics", "settled piles, most contact joints a step", Format("%d", most), "-",
                    Format("%.3f", static_cast<double>(most) / corvane::kContactBudget),
                    notes + Format("ratio column: part of the contact budget of %d", corvane::kContactBudget)});
  }

  const int counts[] = {100, 250, 500};
  for (int count : counts) {
    Pile pile;
    const std::string error = LoadPile(PilePath(options.piles, count), pile);
    if (!error.empty()) {
      rows.push_back({"physics", Format("%d boxes", count), "-", "-", "-", error});
      continue;
    }
    const int spawns = options.quick ? 1 : 3;
    const int reps = options.quick ? 2 : options.repetitions;
    std::vector<double> engineUs;
    std::vector<double> rawUs;
    std::vector<double> windowRatios;
    std::vector<double> engineSteps;
    std::vector<double> rawSteps;
    bool allSame = true;
    for (int rep = 0; rep < reps; ++rep) {
      Side engine(engineWorld);
      Side raw(rawWorld);
      // Which world is made first (and so where ODE's heap puts it) alternates.
      if (rep % 2 == 0) {
        RestorePile(engineWorld, pile, engine.schedule);
        RestorePile(rawWorld, pile, raw.schedule);
      } else {
        RestorePile(rawWorld, pile, raw.schedule);
        RestorePile(engineWorld, pile, engine.schedule);
      }
      LockstepFrames(engine, raw, spawns * kFramesPerSpawn);
      allSame = allSame && SameBodies(engineWorld, rawWorld);
      engineUs.push_back(engine.seconds * 1e6 / static_cast<double>(engine.steps));
      rawUs.push_back(raw.seconds * 1e6 / static_cast<double>(raw.steps));
      windowRatios.push_back(engineUs.back() / rawUs.back());
      engineSteps.insert(engineSteps.end(), engine.stepSeconds.begin(), engine.stepSeconds.end());
      rawSteps.insert(rawSteps.end(), raw.stepSeconds.begin(), raw.stepSeconds.end());
    }
    const double e = Median(engineUs);
    const double r = Median(rawUs);
    const double stepRatio = MedianStepRatio(engineSteps, rawSteps);
    Progress("physics %d boxes: engine %.1f us/step, raw %.1f us/step, step ratio %.3f", count, e, r, stepRatio);
    rows.push_back({"physics", Format("%d boxes, us/step", count), Format("%.1f", e), Format("%.1f", r),
                    Format("%.3f", stepRatio),
                    Format("%d runs x %d steps from the saved pile; mean ratio per run %.3f..%.3f (median %.3f); "
                           "bodies %s",
                           reps, spawns * kStepsPerSpawn, *std::min_element(windowRatios.begin(), windowRatios.end()),
                           *std::max_element(windowRatios.begin(), windowRatios.end()), Median(windowRatios),
                           allSame ? "bitwise equal" : "DIFFER")});
  }
}

int ProfilePhysics(const Options& options, int count, int frames, const char* sideName) {
  Pile pile;
  const std::string error = LoadPile(PilePath(options.piles, count), pile);
  if (!error.empty()) {
    Progress("%s", error.c_str());
    return 1;
  }
  EngineWorld engineWorld;
  RawWorld rawWorld;
  World& world = std::string(sideName) == "engine" ? static_cast<World&>(engineWorld) : rawWorld;
  Side side(world);
  RestorePile(world, pile, side.schedule);
  for (int f = 0; f < frames; ++f) Frame(side, side.schedule.counter.NextFrameSpawns());
  Progress("%s %d boxes: %.1f us/step over %ld steps", sideName, count,
           side.seconds * 1e6 / static_cast<double>(side.steps), side.steps);
  return 0;
}

}  // namespace bench
