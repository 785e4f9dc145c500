// One side of the precision comparison (Precision.cpp): the demo's schedule
// on raw ODE (RawWorld) from a saved pile, for a number of frames, built
// twice: corvane_bench_ode_single against the engine's ODE (the pinned
// Debian source, single precision) and corvane_bench_ode_double against
// Debian's libode (double precision). Two ODEs cannot share one process
// (their symbols have the same names), hence a program for each.
//
// Usage: corvane_bench_ode_single|double PILE FRAMES
// Prints "PRECISION wall_us_per_step cpu_us_per_step" on standard output.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Common.h"
#include "Pile.h"
#include "Worlds.h"

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PILE FRAMES\n", argv[0]);
    return 2;
  }
  Pile pile;
  const std::string error = LoadPile(argv[1], pile);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  const int frames = std::atoi(argv[2]);
  RawWorld world;
  ScheduleState schedule;
  RestorePile(world, pile, schedule);
  dRandSetSeed(schedule.seed.seed);
  long steps = 0;
  const std::clock_t cpuStart = std::clock();
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    if (schedule.counter.NextFrameSpawns()) world.SpawnDemoBox(NextSpawn(schedule.random));
    for (int s = 0; s < kStepsPerFrame; ++s) {
      world.Step();
      ++steps;
    }
  }
  const double wall = Seconds(start, Clock::now());
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  std::printf("%s %.2f %.2f\n", sizeof(dReal) == 4 ? "single" : "double", wall * 1e6 / static_cast<double>(steps),
              cpu * 1e6 / static_cast<double>(steps));
  return 0;
}
