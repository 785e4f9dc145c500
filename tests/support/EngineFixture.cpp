#include "EngineFixture.h"

#include <cstdio>
#include <memory>

#include "physics/PhysicsScene.h"

namespace corvane::testing {

void ResetEngine(platform::Platform* platform) {
  // The physics library's objects of the state left behind go with it.
  physics::ReleaseScene();
  // The state is large; build the fresh one on the heap.
  auto fresh = std::make_unique<EngineState>();
  fresh->platform = platform;
  Engine() = *fresh;
}

void EngineFixture::SetUp() { ResetEngine(&os); }

void EngineFixture::TearDown() { Engine().platform = nullptr; }

void EngineFixture::BeginCapture(bool standardOutput) {
  std::fflush(nullptr);
  if (standardOutput) {
    ::testing::internal::CaptureStdout();
  } else {
    ::testing::internal::CaptureStderr();
  }
}

std::string EngineFixture::EndCapture(bool standardOutput) {
  std::fflush(nullptr);
  return standardOutput ? ::testing::internal::GetCapturedStdout() : ::testing::internal::GetCapturedStderr();
}

}  // namespace corvane::testing
