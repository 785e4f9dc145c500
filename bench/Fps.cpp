// The demo's frame rate: from a saved pile, the demo's frame loop
// (cvIsShutdown, cvBeginScene, cvDrawGround, the spawn when due,
// cvDrawObjs, cvRender, two cvSimulationStep(0)) against the same loop on
// raw ODE drawn by the baseline renderer. Each side runs a block of frames
// from the same restored pile, without waiting for the GL between frames (as
// the demo), with one glFinish at the end of the block.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "Baseline.h"
#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "Pile.h"
#include "Worlds.h"

namespace bench {

namespace {

// seconds spans the whole block with its closing glFinish; physicsSeconds is the share spent
// inside the step calls. frames counts completed frames, which may be fewer than requested.
struct Block {
  double seconds = 0.0;
  double physicsSeconds = 0.0;
  int frames = 0;
};

Block EngineBlock(EngineWorld& world, const Pile& pile, int frames) {
  ScheduleState schedule;
  RestorePile(world, pile, schedule);
  // ODE's random seed is global to the process, so each block loads the pile's own seed; otherwise
  // it would carry on from wherever the previous block left it.
  dRandSetSeed(schedule.seed.seed);
  Block block;
  // Drains GL work left by the previous block, so that it is not charged to this one.
  glFinish();
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    if (cvIsShutdown() != 0) break;
    cvBeginScene();
    cvDrawGround();
    // The spawn comes before cvDrawObjs, so a new box is already there when its first frame is
    // drawn.
    if (schedule.counter.NextFrameSpawns()) world.SpawnDemoBox(NextSpawn(schedule.random));
    cvDrawObjs();
    cvRender();
    const auto physicsStart = Clock::now();
    cvSimulationStep(0);
    cvSimulationStep(0);
    block.physicsSeconds += Seconds(physicsStart, Clock::now());
    block.frames += 1;
  }
  glFinish();
  block.seconds = Seconds(start, Clock::now());
  return block;
}

Block BaselineBlock(RawWorld& world, const Pile& pile, int frames, BaselineRenderer& renderer) {
  ScheduleState schedule;
  RestorePile(world, pile, schedule);
  dRandSetSeed(schedule.seed.seed);
  std::vector<dGeomID> geometries;
  for (int i = 0; i < world.BodyCount(); ++i) geometries.push_back(world.Geometry(i));
  Block block;
  glFinish();
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    if (schedule.counter.NextFrameSpawns()) {
      world.SpawnDemoBox(NextSpawn(schedule.random));
      // The new body has the last index; adding its geometry before Frame draws it in the frame
      // that spawned it, as on the engine's side.
      geometries.push_back(world.Geometry(world.BodyCount() - 1));
    }
    renderer.Frame(geometries);
    const auto physicsStart = Clock::now();
    world.Step();
    world.Step();
    block.physicsSeconds += Seconds(physicsStart, Clock::now());
    block.frames += 1;
  }
  glFinish();
  block.seconds = Seconds(start, Clock::now());
  return block;
}

}  // namespace

void FpsSection(const Options& options, std::vector<Row>& rows) {
  if (!OpenHeadlessEngineWindow()) {
    rows.push_back({"demo fps", "-", "-", "-", "-", "no headless GL context: section skipped"});
    return;
  }
  EngineWorld engineWorld;
  RawWorld rawWorld;
  BaselineRenderer renderer;
  const int counts[] = {250, 500, 1000};
  for (int count : counts) {
    Pile pile;
    const std::string error = LoadPile(PilePath(options.piles, count), pile);
    if (!error.empty()) {
      rows.push_back({"demo fps", Format("%d boxes", count), "-", "-", "-", error});
      continue;
    }
    // The counter wraps every 55 frames, so a full block holds exactly one spawn wherever in the
    // cycle it starts.
    const int frames = options.quick ? 20 : kFramesPerSpawn;
    const int reps = options.quick ? 1 : 3;
    std::vector<double> engineFps;
    std::vector<double> baseFps;
    std::vector<double> enginePhysicsMs;
    for (int rep = 0; rep < reps; ++rep) {
      Block e;
      Block b;
      // Even repetitions run the engine first and odd ones the baseline, so neither side always
      // follows the other.
      if (rep % 2 == 0) {
        e = EngineBlock(engineWorld, pile, frames);
        b = BaselineBlock(rawWorld, pile, frames, renderer);
      } else {
        b = BaselineBlock(rawWorld, pile, frames, renderer);
        e = EngineBlock(engineWorld, pile, frames);
      }
      // Divides by the frames really completed, since EngineBlock can stop early: 55 frames in 2.5
      // s give 22 frames/s.
      engineFps.push_back(e.frames / e.seconds);
      baseFps.push_back(b.frames / b.seconds);
      enginePhysicsMs.push_back(e.physicsSeconds * 1e3 / e.frames);
    }
    const double e = Median(engineFps);
    const double b = Median(baseFps);
    Progress("demo fps %d boxes: engine %.2f, baseline %.2f", count, e, b);
    // The ratio is baseline over engine because these are rates, not times: 50 against 40 frames/s
    // gives 0.800, and below 1 still means the engine is faster.
    rows.push_back({"demo fps", Format("%d boxes, frames/s", count), Format("%.2f", e), Format("%.2f", b),
                    Format("%.3f", b / e),
                    Format("%d x %d frames; per frame %.1f ms in the engine's two cvSimulationStep calls "
                           "(llvmpipe's threads rasterise the frame meanwhile)",
                           reps, frames, Median(enginePhysicsMs))});
  }
}

}  // namespace bench
