// The demo's spawn schedule (demo/DropSchedule.h), shared by both sides of
// every benchmark: a box dropped from (0.1, 0.1, 10.25) every 55 frames of
// two steps each (a box every 110 steps), its rotation and length from the
// demo's own generator (demo/UniformRandom.cpp, compiled into the benchmark),
// the first box before frame 1.
#pragma once

#include <cstdint>

#include "DropSchedule.h"
#include "UniformRandom.h"

namespace bench {

using cv01::kAngleFactor;
using cv01::kBoxHeight;
using cv01::kBoxWidth;
using cv01::kFramesPerSpawn;
using cv01::kLengthFactor;
using cv01::kSpawnX;
using cv01::kSpawnY;
using cv01::kSpawnZ;
using cv01::kStepsPerFrame;
constexpr int kStepsPerSpawn = kFramesPerSpawn * kStepsPerFrame;  // 110

// The values one spawn passes to cvSetObjRot and cvSetObjSize, drawn in the
// demo's order: four for the rotation, a fifth for the length.
struct SpawnValues {
  float ax = 0.0F;
  float ay = 0.0F;
  float az = 0.0F;
  float angle = 0.0F;
  float sx = 0.0F;
  float sy = 0.0F;
  float sz = 0.0F;
};

inline SpawnValues NextSpawn(cv01::UniformRandom& random) {
  SpawnValues v;
  v.ax = random.Next();
  v.ay = random.Next();
  v.az = random.Next();
  const float r4 = random.Next();
  v.angle = r4 * kAngleFactor;
  const float r5 = random.Next();
  v.sx = r5 * kLengthFactor;
  v.sy = kBoxWidth;
  v.sz = kBoxHeight;
  return v;
}

// The demo's frame counter: the demo's CountFrame without the stop at
// 2000. Counts one frame and says whether this frame spawns a box.
struct FrameCounter {
  int framesSinceSpawn = 0;
  bool NextFrameSpawns() {
    framesSinceSpawn += 1;
    if (framesSinceSpawn == kFramesPerSpawn) {
      framesSinceSpawn = 0;
      return true;
    }
    return false;
  }
};

}  // namespace bench
