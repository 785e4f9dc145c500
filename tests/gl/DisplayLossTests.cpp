// Drawing once the window's display has gone away (its X server lost): from
// the moment the platform says so, not one GL call more, whether the loss is
// known before the frame or found by a GL call halfway through the objects.
#include <GL/gl.h>

#include <utility>
#include <vector>

#include "CorvaneEngine.h"
#include "GlProbe.h"
#include "HeadlessGl.h"
#include "ScriptedPlatform.h"
#include "core/EngineState.h"
#include "draw/SceneDrawing.h"
#include "window/RenderWindow.h"

namespace corvane::gltest {
namespace {

// The scripted platform whose display is found gone at a given ask.
class LosingPlatform final : public testing::ScriptedPlatform {
 public:
  int asksBeforeLoss = 1 << 30;
  int asks = 0;
  bool DisplayLost() override { return ++asks > asksBeforeLoss; }
};

class DisplayLoss : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Engine().platform = &os;
    Engine().frame = EngineState::FrameCycle{};
    Engine().notes.started = true;
    window::ResizeView(HeadlessGl::kWidth, HeadlessGl::kHeight);
    window::SetupGlState();
    FillRowOfShapes();
  }
  void TearDown() override {
    Engine().platform = nullptr;
    DrawingTest::TearDown();
  }

  LosingPlatform os;
};

// The loss found while an object is drawn: the objects after it are not.
TEST_F(DisplayLoss, ObjectsAfterTheLossAreNotDrawn) {
  const std::vector<Pass> whole = Passes(FeedbackTriangles([] { draw::DrawObjs(); }));
  ASSERT_EQ(whole.size(), 6u);  // each of the three shapes: lit, then its shadow
  for (int drawn = 0; drawn <= 3; ++drawn) {
    os.asks = 0;
    os.asksBeforeLoss = drawn;  // asked before each object
    int result = 0;
    const auto passes = Passes(FeedbackTriangles([&result] { result = draw::DrawObjs(); }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(passes, std::vector<Pass>(whole.begin(), whole.begin() + 2 * drawn)) << drawn << " drawn";
  }
}

// Known before the frame: the frame's calls leave the buffer and the
// matrices as they were.
TEST_F(DisplayLoss, AFrameAfterTheLossMakesNoGlCall) {
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);
  const StackState before = ReadStackState();
  os.asksBeforeLoss = 0;
  EXPECT_EQ(cvBeginScene(), 1);
  EXPECT_EQ(cvDrawGround(), 1);
  EXPECT_EQ(cvDrawObjs(), 1);
  EXPECT_EQ(ReadStackState(), before);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}, std::pair{100, 400}}) {
    EXPECT_TRUE(Near(PixelAt(x, y), 1.0, 0.0, 1.0)) << x << ", " << y << ": " << PixelAt(x, y);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace corvane::gltest
