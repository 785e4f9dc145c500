/*
 * Turns a scene name into a list of boxes and carries step timings between processes as one line
 * of text. Both sides of the comparison build their worlds from the same list, so they start from
 * equal states. After stepping, a side formats its figures with StepReport, and the parent reads
 * them back with ParseStepReport; the two format strings must therefore change together.
 */
#include "ComparedScenes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DemoSchedule.h"
#include "Pile.h"

namespace bench {

namespace {

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

// Returns an empty string on success and the error text otherwise. `boxes` is cleared first, so
// nothing from an earlier scene remains.
std::string ComparedSceneBoxes(const std::string& scene, const std::string& piles, std::vector<ComparedBox>& boxes) {
  boxes.clear();
  if (scene.rfind("pile-", 0) == 0) {
    Pile pile;
    const std::string error = LoadPile(PilePath(piles, std::atoi(scene.c_str() + 5)), pile);
    if (!error.empty()) return error;
    // The box sizes come from replaying the demo's random sequence, not from the pile's bodies.
    // NextSpawn must be called exactly once per body, in saved order, or the later boxes get the
    // wrong sizes.
    cv01::UniformRandom random;
    for (const BodyState& b : pile.bodies) {
      const SpawnValues v = NextSpawn(random);
      ComparedBox box;
      box.sides[0] = v.sx;
      box.sides[1] = v.sy;
      box.sides[2] = v.sz;
      std::copy(b.position, b.position + 3, box.position);
      std::copy(b.quaternion, b.quaternion + 4, box.quaternion);
      std::copy(b.linearVel, b.linearVel + 3, box.linearVel);
      std::copy(b.angularVel, b.angularVel + 3, box.angularVel);
      box.enabled = b.enabled;
      boxes.push_back(box);
    }
    return "";
  }
  if (scene.rfind("grid-", 0) == 0) {
    const int count = std::atoi(scene.c_str() + 5);
    for (int i = 0; i < count; ++i) {
      ComparedBox box;
      box.sides[0] = box.sides[1] = box.sides[2] = 0.5;
      // Layers of 20 by 20 at a spacing of 1, centred on the origin. Box 421 has x = 1 - 9.5 =
      // -8.5, y = 1 - 9.5 = -8.5 and, by integer division, z = 0.5 + 1 = 1.5.
      box.position[0] = (i % 20) - 9.5;
      box.position[1] = ((i / 20) % 20) - 9.5;
      box.position[2] = 0.5 + (i / 400);
      boxes.push_back(box);
    }
    return "";
  }
  return "unknown scene " + scene;
}

std::string StepReport(const char* side, const std::vector<double>& stepMs, int awake, int contacts, double highest,
                       long peakKb) {
  const std::size_t n = stepMs.size();
  const std::size_t tenth = std::max<std::size_t>(n / 10, 1);
  double total = 0.0;
  for (double ms : stepMs) total += ms;
  const auto window = [&](std::size_t from) {
    // Pulls the window back inside the data. With 40 steps a tenth is 4, and the windows start at
    // 0, 18 and 36. With no steps, n - tenth wraps round to a huge value, which is cut to 0 here,
    // and the empty window gives 0.0.
    from = std::min(from, n > tenth ? n - tenth : 0);
    return MedianOf(std::vector<double>(stepMs.begin() + static_cast<long>(from),
                                        stepMs.begin() + static_cast<long>(std::min(n, from + tenth))));
  };
  char line[512];
  std::snprintf(line, sizeof line,
                "%s steps %zu total-ms %.3f first-ms %.3f mid-ms %.3f last-ms %.3f awake %d contacts %d highest %.3f "
                "peak-kb %ld",
                side, n, total, window(0), window(n / 2 - std::min(n / 2, tenth / 2)), window(n - tenth), awake,
                contacts, highest, peakKb);
  return line;
}

// True only if all ten fields were read, so other output lines are rejected.
bool ParseStepReport(const char* line, StepFigures& f) {
  char side[32];
  return std::sscanf(line,
                     "%31s steps %d total-ms %lf first-ms %lf mid-ms %lf last-ms %lf awake %d contacts %d highest %lf "
                     "peak-kb %ld",
                     side, &f.steps, &f.totalMs, &f.firstMs, &f.midMs, &f.lastMs, &f.awake, &f.contacts, &f.highest,
                     &f.peakKb) == 10;
}

}  // namespace bench
