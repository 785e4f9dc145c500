#include "interface/EngineState.h"

namespace corvane {

namespace {
// The engine's only mutable global: everything else hangs off it.
EngineState gEngine;
}  // namespace

EngineState& Engine() { return gEngine; }

platform::Platform& Os() {
  EngineState& state = Engine();
  if (state.platform == nullptr) {
    state.platform = platform::CreateSdlPlatform();
  }
  return *state.platform;
}

}  // namespace corvane
