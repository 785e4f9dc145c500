// Ground planes: a step of 1000 boxes lying on the ground with one plane,
// with four (the most a world takes) and after 1000 calls of cvCreateGround
// (the fifth and later are refused). The ratio is against the one-plane
// step measured in the same run; it stays near four whatever the calls.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "core/EngineState.h"

namespace bench {

namespace {

// Microseconds a step (median of the repetitions) of `boxes` boxes in a grid
// on the ground after `groundCalls` calls of cvCreateGround.
double PlaneStepUs(int boxes, int groundCalls, int steps, int repetitions, int& planes) {
  std::vector<double> us;
  for (int rep = 0; rep < repetitions; ++rep) {
    cvInitPhysics();
    // The refusals of the fifth and later planes go to nowhere.
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    for (int i = 0; i < groundCalls; ++i) cvCreateGround();
    std::fflush(stderr);
    dup2(kept, STDERR_FILENO);
    close(kept);
    close(null);
    for (int i = 0; i < boxes; ++i) {
      cvCreateObj(CV_SHAPE_BOX, static_cast<float>(i % 40) * 1.5f, static_cast<float>(i / 40) * 1.5f, 0.5f, 0, 0, 1, 0,
                  1, 1, 1);
    }
    planes = corvane::Engine().physics.groundPlanes;
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s) cvSimulationStep(1);
    us.push_back(Seconds(start, Clock::now()) * 1e6 / steps);
  }
  return Median(us);
}

}  // namespace

void GroundPlaneSection(const Options& options, std::vector<Row>& rows) {
  const int boxes = 1000;
  const int steps = options.quick ? 5 : 20;
  const int reps = options.quick ? 2 : options.repetitions;
  int planes = 0;
  const double one = PlaneStepUs(boxes, 1, steps, reps, planes);
  for (int calls : {4, 1000}) {
    const double many = PlaneStepUs(boxes, calls, steps, reps, planes);
    Progress("ground planes: %d calls, %d planes: %.1f us/step against %.1f with one", calls, planes, many, one);
    rows.push_back(
        {"physics", Format("%d boxes on the ground after %d cvCreateGround, us/step", boxes, calls),
         Format("%.1f", many), Format("%.1f", one), Format("%.3f", many / one),
         Format("%d planes made; baseline: one plane, same run; contacts found, the world not advanced", planes)});
  }
}

}  // namespace bench
