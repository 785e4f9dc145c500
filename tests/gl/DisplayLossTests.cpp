// Drawing once the window's display has gone away (its X server lost): from
// the moment the platform says so, not one GL call more, whether the loss is
// known before the frame or found by a GL call halfway through the objects.
#include <GL/gl.h>

#include <utility>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFrameTest.h"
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

class DisplayLoss : public EngineFrameTest {
 protected:
  testing::ScriptedPlatform& Os() override { return os; }

  LosingPlatform os;
};

// The loss found halfway through the objects (at any of the frame's asks):
// what was drawn is the start of the whole frame, and nothing after it.
TEST_F(DisplayLoss, NothingIsDrawnAfterTheLossIsFound) {
  os.asks = 0;
  const std::vector<FedTriangle> whole =
      FeedbackTriangles([] { draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); });
  const int asksOfAFrame = os.asks;
  ASSERT_EQ(Passes(whole).size(), 2u);  // the row's three shapes are one group: lit halves, then shadows
  ASSERT_GT(asksOfAFrame, 0);
  std::size_t previous = 0;
  bool partial = false;
  for (int asked = 0; asked <= asksOfAFrame; ++asked) {
    os.asks = 0;
    os.asksBeforeLoss = asked;
    int result = 0;
    const std::vector<FedTriangle> drawn =
        FeedbackTriangles([&result] { result = draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); });
    EXPECT_EQ(result, 1);
    ASSERT_LE(drawn.size(), whole.size()) << asked << " asks before the loss";
    const std::vector<FedTriangle> start(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(drawn.size()));
    EXPECT_EQ(Passes(drawn), Passes(start)) << asked << " asks before the loss";
    EXPECT_GE(drawn.size(), previous) << asked << " asks before the loss";
    if (asked == 0) {
      EXPECT_TRUE(drawn.empty()) << "the loss known at the first ask: nothing drawn";
    }
    if (asked == asksOfAFrame) {
      EXPECT_EQ(drawn.size(), whole.size());
    }
    partial = partial || (!drawn.empty() && drawn.size() < whole.size());
    previous = drawn.size();
  }
  EXPECT_TRUE(partial) << "a loss found halfway leaves the rest of the frame undrawn";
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
