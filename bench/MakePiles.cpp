// corvane_bench --make-piles DIR: runs the demo's schedule from the first box
// on raw ODE (the same trajectory as the engine's, which the benchmark checks
// on every run) and saves the piles at the given box counts.
#include <cstdio>

#include "Bench.h"
#include "Common.h"
#include "Pile.h"
#include "Worlds.h"

namespace bench {

int MakePiles(const std::string& directory, const std::vector<int>& counts) {
  if (counts.empty()) return 0;
  int last = 0;
  for (int c : counts) last = c > last ? c : last;
  RawWorld world;
  ScheduleState schedule;
  StartSchedule(world, schedule);
  const auto start = Clock::now();
  auto windowStart = start;
  long windowSteps = 0;
  for (;;) {
    // A pile of N is taken when the next frame would spawn box N + 1.
    if (schedule.counter.framesSinceSpawn == kFramesPerSpawn - 1) {
      for (int c : counts) {
        if (c == schedule.boxes) {
          const Pile pile = CapturePile(world, schedule.boxes, dRandGetSeed());
          const std::string path = PilePath(directory, c);
          if (!SavePile(path, pile)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
          }
          std::fprintf(stderr, "saved %s\n", path.c_str());
        }
      }
      if (schedule.boxes >= last) break;
    }
    if (schedule.counter.NextFrameSpawns()) {
      world.SpawnDemoBox(NextSpawn(schedule.random));
      schedule.boxes += 1;
      if (schedule.boxes % 50 == 0) {
        const auto now = Clock::now();
        std::fprintf(stderr, "boxes %d: %.0f us/step over the last 50 boxes, %.0f s so far\n", schedule.boxes,
                     windowSteps > 0 ? Seconds(windowStart, now) * 1e6 / static_cast<double>(windowSteps) : 0.0,
                     Seconds(start, now));
        windowStart = now;
        windowSteps = 0;
      }
    }
    for (int s = 0; s < kStepsPerFrame; ++s) {
      world.Step();
      ++windowSteps;
    }
  }
  return 0;
}

}  // namespace bench
