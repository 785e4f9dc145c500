// The platform backend the engine calls through.
#pragma once

#include "platform/Platform.h"

namespace corvane {

// The platform backend in use (made on first use): the one this build links
// (CreateBuildPlatform) unless a test has put its double in the engine's
// state. The one lookup of the engine's state below the exports: every
// subsystem calls the system through it, and a caller would pass nothing
// else.
platform::Platform& PlatformInUse();

}  // namespace corvane
