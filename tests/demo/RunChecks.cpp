/*
 * Compares recorded spawns with the values and frames they must have, returning a message for the
 * first mismatch. CheckSpawnArguments draws from the caller's generator, so the same one can be
 * passed on for the next run to continue the sequence.
 */
#include "RunChecks.h"

#include <sstream>

namespace cv01::test {
namespace {

std::string Describe(size_t index, const SpawnArguments& spawn) {
  std::ostringstream text;
  // Nine significant digits tell any two different floats apart, so a mismatch in the last bit
  // shows in the message.
  text.precision(9);
  text << "spawn " << index << " (frame " << spawn.frame << "): position " << spawn.position[0] << ' '
       << spawn.position[1] << ' ' << spawn.position[2] << ", rotation " << spawn.rotation[0] << ' '
       << spawn.rotation[1] << ' ' << spawn.rotation[2] << ' ' << spawn.rotation[3] << ", size " << spawn.size[0] << ' '
       << spawn.size[1] << ' ' << spawn.size[2] << ", shape " << spawn.shape;
  return text.str();
}

}  // namespace

std::string CheckSpawnArguments(const std::vector<SpawnArguments>& spawns, UniformRandom& sequence) {
  for (size_t i = 0; i < spawns.size(); ++i) {
    const float r1 = sequence.Next();
    const float r2 = sequence.Next();
    const float r3 = sequence.Next();
    const float r4 = sequence.Next();
    const float r5 = sequence.Next();
    const SpawnArguments expected{
        spawns[i].frame, {0.1F, 0.1F, 10.25F}, {r1, r2, r3, r4 * 360.0F}, {r5, 0.2F, 0.2F}, 0};
    const SpawnArguments& actual = spawns[i];
    if (actual.position != expected.position || actual.rotation != expected.rotation || actual.size != expected.size ||
        actual.shape != expected.shape) {
      return Describe(i, actual) + "; expected " + Describe(i, expected);
    }
  }
  return "";
}

std::string CheckSpawnSchedule(const RunTrace& run) {
  for (size_t k = 0; k < run.spawns.size(); ++k) {
    // Spawn 0 belongs to frame 0, spawn 2 to frame 110.
    if (run.spawns[k].frame != static_cast<int64_t>(55 * k)) {
      return "spawn " + std::to_string(k) + " in frame " + std::to_string(run.spawns[k].frame) + ", expected " +
             std::to_string(55 * k);
    }
  }
  return "";
}

}  // namespace cv01::test
