#include "EngineReset.h"

#include <memory>

#include "core/CallingThreads.h"
#include "core/EngineState.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {

void ResetEngine(platform::Platform* platform) {
  // The physics library's objects of the state left behind go with it.
  physics::ReleaseScene(Engine().physics, Engine().objects);
  // The state is large; build the fresh one on the heap.
  auto fresh = std::make_unique<EngineState>();
  fresh->platform = platform;
  Engine() = *fresh;
  ForgetOwner();
}

}  // namespace corvane::testing
