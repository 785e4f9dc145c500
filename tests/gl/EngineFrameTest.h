// A test of whole frames as the engine draws them: the scripted platform in
// place, a frame cycle as at load, the headless context set up as a window's
// would be, and the row of three shapes in the object table.
#pragma once

#include "CorvaneEngine.h"
#include "GlProbe.h"
#include "ScriptedPlatform.h"
#include "core/EngineState.h"
#include "window/RenderWindow.h"

namespace corvane::gltest {

class EngineFrameTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Engine().platform = &Os();
    Engine().frame = window::FrameCycle{};
    // This context stands in for the window a start would have opened.
    Engine().notes.started = true;
    // A new context as the window sets it up.
    window::ResizeView(HeadlessGl::kWidth, HeadlessGl::kHeight);
    window::SetupGlState();
    FillRowOfShapes();
  }
  void TearDown() override {
    Engine().platform = nullptr;
    DrawingTest::TearDown();
  }

  // The platform the engine runs on in the test (a fixture may give its own).
  virtual testing::ScriptedPlatform& Os() { return os_; }

  // The engine's frame: begin, ground, objects.
  static void DrawEngineFrame() {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
  }

 private:
  testing::ScriptedPlatform os_;
};

}  // namespace corvane::gltest
