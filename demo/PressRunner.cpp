/*
 * Runs the presses back to back on one DemoRun, so its box count carries over from press to press;
 * a press that fails does not stop the later ones, but decides the result.
 */
#include "PressRunner.h"

#include <cstdio>

#include "ProgressReport.h"

namespace cv01 {

int RunPresses(DemoRun& run, int presses, bool progress) {
  using Clock = ProgressReport::Clock;
  ProgressReport report(stderr);
  if (progress) {
    run.SetFrameHook([&] { report.Frame(run.SpawnCount(), run.FramesSinceSpawn(), Clock::now()); });
  }
  bool engineUnusable = false;
  for (int press = 0; press < presses; ++press) {
    if (progress) {
      report.RunStarted(run.SpawnCount(), Clock::now());
    }
    if (run.RunSimulation() == RunOutcome::EngineUnusable) {
      engineUnusable = true;
    } else if (progress) {
      report.RunEnded(run.SpawnCount(), Clock::now());
    }
  }
  // The hook refers to the local report, so it must be gone before this returns.
  run.SetFrameHook(nullptr);
  return engineUnusable ? 1 : 0;
}

}  // namespace cv01
