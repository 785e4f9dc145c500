#include "core/EngineState.h"

namespace corvane {

namespace {
// The engine's only mutable global: everything else hangs off it.
EngineState gEngine;
}  // namespace

EngineState& Engine() { return gEngine; }

platform::Platform& PlatformInUse() {
  EngineState& state = Engine();
  if (state.platform == nullptr) {
    state.platform = platform::CreateBuildPlatform();
  }
  return *state.platform;
}

}  // namespace corvane
