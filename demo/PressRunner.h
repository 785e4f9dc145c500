// CV01 without the form (--press N): N presses of the button, one after
// another, the same on every system.
#pragma once

#include "DemoRun.h"

namespace cv01 {

// Runs `presses` simulations, with their progress on standard error once a
// second when `progress` is set. 1 when any run could not use the engine,
// else 0.
int RunPresses(DemoRun& run, int presses, bool progress);

}  // namespace cv01
