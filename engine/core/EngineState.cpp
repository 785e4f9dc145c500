#include "core/EngineState.h"

namespace corvane {

namespace {
// The engine's state (the state kept apart from it, and why, is listed in
// EngineState.h).
EngineState gEngine;
}  // namespace

EngineState& Engine() { return gEngine; }

platform::Platform& PlatformInUse() {
  // The backend is reached from every depth (and from core, which holds no
  // group): it is looked up here rather than passed down.
  EngineState& state = Engine();
  if (state.platform == nullptr) {
    state.platform = platform::CreateBuildPlatform();
  }
  return *state.platform;
}

}  // namespace corvane
