// Checks shared by the tests of the run logic and of the program: what every
// spawn must pass, and when spawns happen.
#pragma once

#include <string>
#include <vector>

#include "EngineCallLog.h"
#include "UniformRandom.h"

namespace cv01::test {

// Every spawn passes position (0.1, 0.1, 10.25), rotation (r1, r2, r3,
// 360·r4), size (r5, 0.2, 0.2) and shape 0, with r1..r5 the next five values
// of `sequence`, which is advanced by five per spawn. "" when all match,
// else the first mismatch.
std::string CheckSpawnArguments(const std::vector<SpawnArguments>& spawns, UniformRandom& sequence);

// Spawn k (from 0) of a run comes in frame 55·k. "" or the first mismatch.
std::string CheckSpawnSchedule(const RunTrace& run);

}  // namespace cv01::test
