// Puts the engine back to its state at load, for the test groups and the
// call-sequence fuzzer alike.
#pragma once

#include "platform/Platform.h"

namespace corvane::testing {

// The engine's state as at load, with `platform` in place of the window
// system; the physics world of earlier tests is released.
void ResetEngine(platform::Platform* platform);

}  // namespace corvane::testing
