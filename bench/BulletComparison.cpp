// Bullet: the engine against Bullet 3 (Debian's libbullet-dev), the
// rigid-body library users would compare it with, on the same scenes
// (ComparedScenes.h), each side a child process of its own: the engine
// through its exports (corvane_bench --compare-child SCENE STEPS), Bullet in
// corvane_bench_bullet (BulletRun.cpp, which states Bullet's settings) with
// its default 10 solver iterations and with the engine's 64. Each figure is
// the calling thread's processor time of the steps.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "ComparedScenes.h"
#include "CorvaneEngine.h"
#include "Worlds.h"
#include "core/EngineState.h"

namespace bench {

namespace {

// Runs one side through the shell with its error output dropped and scans each line for a step
// report. Success means that a report was parsed; the exit status isn't consulted.
bool RunSide(const std::string& command, StepFigures& figures) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    // The parse stands left of the || so that it runs for every line; the other way round, it
    // would be skipped once a report had been found.
    found = ParseStepReport(line, figures) || found;
  }
  pclose(pipe);
  return found;
}

}  // namespace

// Builds the scene in the engine, steps it and writes one report to `out`. An unknown scene or
// unreadable pile ends with code 1 and no report, which RunSide returns as false.
int CompareChild(const Options& options, const char* scene, int steps, bool everyStep, FILE* out) {
  std::vector<ComparedBox> boxes;
  const std::string error = ComparedSceneBoxes(scene, options.piles, boxes);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  EngineWorld world;
  world.Create();
  for (const ComparedBox& b : boxes) {
    // Spawning fixes the shape and size with no rotation; the box's quaternion, velocities and
    // enabled flag follow in the state written to the body below.
    const int index =
        world.Spawn(CV_SHAPE_BOX, static_cast<float>(b.position[0]), static_cast<float>(b.position[1]),
                    static_cast<float>(b.position[2]), 0.0f, 0.0f, 1.0f, 0.0f, static_cast<float>(b.sides[0]),
                    static_cast<float>(b.sides[1]), static_cast<float>(b.sides[2]));
    BodyState state;
    std::copy(b.position, b.position + 3, state.position);
    std::copy(b.quaternion, b.quaternion + 4, state.quaternion);
    std::copy(b.linearVel, b.linearVel + 3, state.linearVel);
    std::copy(b.angularVel, b.angularVel + 3, state.angularVel);
    state.enabled = b.enabled;
    WriteBody(world.Body(index), state);
  }
  // Held by reference, so contactsThisStep read after a step is that step's count.
  const corvane::physics::PhysicsScene& physics = corvane::Engine().physics;
  const auto awake = [&world] {
    int count = 0;
    for (int i = 0; i < world.BodyCount(); ++i) count += dBodyIsEnabled(world.Body(i)) ? 1 : 0;
    return count;
  };
  std::vector<double> stepMs;
  for (int s = 0; s < steps; ++s) {
    // Only the step lies between the two clock readings. Counting the awake bodies and printing
    // come afterwards and stay out of the figure.
    const double start = 1e3 * ThreadSeconds();
    world.Step();
    stepMs.push_back(1e3 * ThreadSeconds() - start);
    if (everyStep) {
      std::fprintf(out, "step %d ms %.3f contacts %d awake %d\n", s + 1, stepMs.back(), physics.contactsThisStep,
                   awake());
      std::fflush(out);
    }
  }
  double highest = 0.0;
  for (int i = 0; i < world.BodyCount(); ++i) {
    dReal box[6];
    // ODE orders the bounds min x, max x, min y, max y, min z, max z, so element 5 is the top of
    // the box. The lookup relies on object slots and world bodies sharing the same index.
    dGeomGetAABB(corvane::Engine().objects.slots[i].geometry[0], box);
    highest = std::max(highest, double(box[5]));
  }
  // On Linux ru_maxrss is the peak resident size in KiB, which the table later divides by 1024 to
  // give MiB.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(out, "%s\n",
               StepReport("engine", stepMs, awake(), physics.contactsThisStep, highest, usage.ru_maxrss).c_str());
  std::fflush(out);
  return 0;
}

void BulletSection(const Options& options, std::vector<Row>& rows) {
#ifndef CORVANE_BENCH_BULLET
  rows.push_back({"bullet", "-", "-", "-", "-", "built without Bullet (libbullet-dev): section skipped"});
#else
  // The scene names are parsed by ComparedSceneBoxes: the number after the dash selects the saved
  // pile or sets how many cubes the grid has.
  const struct {
    const char* scene;
    int steps;
    int quickSteps;
    const char* what;
  } scenes[] = {
      {"pile-1000", 200, 40, "saved demo pile of 1000 boxes"},
      {"grid-10000", 300, 60, "10000 cubes of 0.5 falling in a 20x20x25 lattice"},
  };
  for (const auto& s : scenes) {
    const int steps = options.quick ? s.quickSteps : s.steps;
    StepFigures engine;
    StepFigures bullet10;
    StepFigures bullet64;
    const std::string stepsText = std::to_string(steps);
    // The sides run one after another, so they don't compete for the processor, and a failed side
    // skips the rest. The quotes keep paths with spaces whole. --piles precedes --compare-child
    // because main returns as soon as it meets the latter.
    const bool ok =
        RunSide("'" + options.self + "' --piles '" + options.piles + "' --compare-child " + s.scene + " " + stepsText,
                engine) &&
        RunSide(
            std::string("'") + CORVANE_BENCH_BULLET + "' " + s.scene + " " + stepsText + " 10 '" + options.piles + "'",
            bullet10) &&
        RunSide(
            std::string("'") + CORVANE_BENCH_BULLET + "' " + s.scene + " " + stepsText + " 64 '" + options.piles + "'",
            bullet64);
    if (!ok) {
      rows.push_back({"bullet", s.what, "-", "-", "-", "a side failed"});
      continue;
    }
    Progress("bullet %s: engine %.1f ms/step, bullet %.1f (10 iterations), %.1f (64)", s.scene, engine.totalMs / steps,
             bullet10.totalMs / steps, bullet64.totalMs / steps);
    // One engine run serves both rows. Both sides take the same number of steps, so the ratio of
    // the totals equals that of the times per step: 10 ms against 20 ms gives 0.500, the engine
    // being the cheaper.
    for (const auto& side : {std::make_pair("10", &bullet10), std::make_pair("64", &bullet64)}) {
      const StepFigures& b = *side.second;
      rows.push_back(
          {"bullet", Format("%s, %d steps, ms/step; Bullet %s iterations", s.what, steps, side.first),
           Format("%.2f", engine.totalMs / steps), Format("%.2f", b.totalMs / steps),
           Format("%.3f", engine.totalMs / b.totalMs),
           Format("first/middle/last tenth of the steps (medians): engine %.1f/%.1f/%.1f, Bullet %.1f/%.1f/%.1f ms; "
                  "awake at the end %d vs %d; highest point %.2f vs %.2f; peak resident %.0f vs %.0f MiB",
                  engine.firstMs, engine.midMs, engine.lastMs, b.firstMs, b.midMs, b.lastMs, engine.awake, b.awake,
                  engine.highest, b.highest, static_cast<double>(engine.peakKb) / 1024.0,
                  static_cast<double>(b.peakKb) / 1024.0)});
    }
  }
#endif
}

}  // namespace bench
