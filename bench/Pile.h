// A saved pile: the state of the demo's schedule at N boxes, taken just
// before box N + 1 is spawned (frame 55 N - 1 has made its two steps), so
// that a benchmark can start there instead of running 110 N steps first.
//
// What is saved is what ODE lets a caller set again: every body's position,
// quaternion, linear and angular velocity and enabled flag, and ODE's random
// seed. The boxes' sizes and the demo generator's position follow from N.
// ODE's auto-disable bookkeeping (the averaging window of each body) is not
// reachable through its interface and starts afresh at a restore, as for a
// new body.
//
// Files: bench/piles/pile-NNNN.txt, made by `corvane_bench --make-piles`, one
// line per body with every double in C's exact hexadecimal form.
#pragma once

#include <string>
#include <vector>

#include "DemoSchedule.h"
#include "Worlds.h"

namespace bench {

struct Pile {
  int boxes = 0;
  unsigned long seed = 0;
  std::vector<BodyState> bodies;
};

Pile CapturePile(const World& world, int boxes, unsigned long seed);
bool SavePile(const std::string& path, const Pile& pile);
// Empty on success, otherwise what went wrong.
std::string LoadPile(const std::string& path, Pile& pile);

// Where the schedule stands after a restore.
struct ScheduleState {
  cv01::UniformRandom random;
  FrameCounter counter;
  SeedSlot seed;
  int boxes = 0;
};

// A new world holding the pile: the N boxes spawned with cvCreateObj (sizes
// from the demo generator, which is left after its 5 N draws), then every
// body set to its saved state. The frame counter stands one frame before the
// next spawn.
void RestorePile(World& world, const Pile& pile, ScheduleState& schedule);

// The demo's first frames from an empty world: box 1 spawned, counter at 0.
void StartSchedule(World& world, ScheduleState& schedule);

std::string PilePath(const std::string& directory, int boxes);

}  // namespace bench
