// What one press of CV01 drops, and how often: the values of every box and
// the pace of the frames. The benchmarks replay the same schedule.
#pragma once

#include <cstdint>

namespace cv01 {

// Where every box is dropped: beside the vertical axis, 10.25 above ground.
constexpr float kSpawnX = 0.1F;
constexpr float kSpawnY = 0.1F;
constexpr float kSpawnZ = 10.25F;
// Turns the fourth random number into the rotation angle.
constexpr float kAngleFactor = 360.0F;
// Turns the fifth random number into the box's first size.
constexpr float kLengthFactor = 1.0F;
// The box's second and third sizes.
constexpr float kBoxWidth = 0.2F;
constexpr float kBoxHeight = 0.2F;

// Physics steps per frame, frames between two boxes, and the box whose
// frame ends the run.
constexpr int16_t kStepsPerFrame = 2;
constexpr int32_t kFramesPerSpawn = 55;
constexpr int32_t kStopSpawnCount = 2000;

}  // namespace cv01
