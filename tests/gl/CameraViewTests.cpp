// Cameras whose view the up vector (0, -1, 0) cannot orient: a view along
// the y axis, and an eye that is the point looked at. With the specified up
// vector alone such a frame shows only the clear colour; the engine draws
// it with a fallback that still shows the scene, and says so once per
// change of camera, naming the camera function.
#include <GL/gl.h>
#include <GL/glu.h>

#include <functional>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFrameTest.h"
#include "GlProbe.h"
#include "core/EngineState.h"
#include "window/FrameCycle.h"
#include "window/RenderWindow.h"

namespace corvane::gltest {
namespace {

// The frame's pixels sorted by what they show.
struct Census {
  int clear = 0;
  int ground = 0;
  int yellow = 0;
  int other = 0;
  bool Blank() const { return ground == 0 && yellow == 0 && other == 0; }
};
std::ostream& operator<<(std::ostream& out, const Census& c) {
  return out << "clear " << c.clear << ", ground " << c.ground << ", yellow " << c.yellow << ", other " << c.other;
}

Census TakeCensus() {
  const std::vector<GLubyte> frame = ReadFrame();
  Census census;
  for (std::size_t i = 0; i + 3 < frame.size(); i += 4) {
    const Rgb pixel{frame[i], frame[i + 1], frame[i + 2]};
    if (Near(pixel, 0.0, 0.0, 0.3)) {
      ++census.clear;
    } else if (Near(pixel, 0.1, 0.3, 0.3)) {
      ++census.ground;
    } else if (IsLitYellow(pixel)) {
      ++census.yellow;
    } else {
      ++census.other;
    }
  }
  return census;
}

class CameraView : public EngineFrameTest {
 protected:
  // The engine's frame, counted.
  Census EngineFrame() {
    DrawEngineFrame();
    return TakeCensus();
  }

  // The same frame viewed with the specified up vector, as it is.
  Census FrameWithUpAsGiven() {
    cvBeginScene();
    glLoadIdentity();
    const Camera& c = Engine().frame.camera;
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.lookAt.x, c.lookAt.y, c.lookAt.z, 0.0, -1.0, 0.0);
    cvDrawGround();
    cvDrawObjs();
    return TakeCensus();
  }
};

struct CameraCase {
  const char* what;
  std::function<void()> set;  // the camera calls
  const char* line;           // what they write (empty: nothing)
};

TEST_F(CameraView, DegenerateViewsStillShowTheSceneAndAreNamedOnce) {
  const std::string alongUp =
      "runs along the up vector (0, -1, 0), which gives no view; drawing it with (0, 0, 1) as "
      "up instead\n";
  const std::vector<CameraCase> cases = {
      {"the start-up view",
       [] {
         cvSetCameraPos(0.0f, 6.0f, 2.0f);
         cvSetCameraLookAt(0.0f, 0.0f, 0.0f);
       },
       ""},
      {"straight down",
       [] {
         cvSetCameraPos(0.0f, 0.0f, 12.0f);
         cvSetCameraLookAt(0.0f, 0.0f, 0.0f);
       },
       ""},
      {"a side view along -y",
       [] {
         cvSetCameraLookAt(0.0f, 0.0f, 1.0f);
         cvSetCameraPos(0.0f, 10.0f, 1.0f);
       },
       "cvSetCameraPos: the view from (0, 10, 1) to (0, 0, 1) "},
      {"a side view along +y, made by the look-at point",
       [] {
         cvSetCameraLookAt(0.0f, 0.0f, 0.0f);
         cvSetCameraPos(0.0f, -10.0f, 1.0f);
         cvSetCameraLookAt(0.0f, 0.0f, 1.0f);
       },
       "cvSetCameraLookAt: the view from (0, -10, 1) to (0, 0, 1) "},
      {"the eye on the point looked at",
       [] {
         cvSetCameraLookAt(0.0f, 6.0f, 2.0f);
         cvSetCameraPos(0.0f, 6.0f, 2.0f);
       },
       "cvSetCameraPos: the eye (0, 6, 2) is the point looked at, which gives no view; drawing the view along (0, "
       "-6, -2) instead\n"},
      {"a side view reached by moving the eye",
       [] {
         cvSetCameraLookAt(0.0f, 0.0f, 1.0f);
         cvSetCameraPos(0.0f, 10.0f, 1.5f);
         Engine().frame.clock.elapsedMs = 10000;  // the rates move by their full value
         cvIncCameraPos(0.0f, 0.0f, -0.5f);
       },
       "cvIncCameraPos: the view from (0, 10, 1) to (0, 0, 1) "},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written;
    Census drawn;
    StdoutOf([&] {
      written = StderrOf(c.set);
      drawn = EngineFrame();
    });
    EXPECT_GT(drawn.yellow, 500) << drawn;
    EXPECT_GT(drawn.ground, 5000) << drawn;
    const std::string line = c.line;
    if (line.empty()) {
      EXPECT_EQ(written, "");
      continue;
    }
    const std::string expected = line.back() == '\n' ? line : line + alongUp;
    EXPECT_EQ(written, expected);
    // The specified up vector alone draws nothing of the scene.
    const Census asGiven = FrameWithUpAsGiven();
    EXPECT_TRUE(asGiven.Blank()) << asGiven;

    // Once per change: the same camera again, and frames, say nothing more.
    const Camera camera = Engine().frame.camera;
    StdoutOf([&] {
      written = StderrOf([&] {
        cvSetCameraPos(camera.eye.x, camera.eye.y, camera.eye.z);
        cvSetCameraLookAt(camera.lookAt.x, camera.lookAt.y, camera.lookAt.z);
        EngineFrame();
        EngineFrame();
      });
    });
    EXPECT_EQ(written, "");
  }
}

// Only the exact cases fall back: a view a little off the y axis keeps the
// specified up vector.
TEST_F(CameraView, AViewNearlyAlongYKeepsTheUpVector) {
  Camera camera;
  camera.eye = corvane::Vec3{0.0f, 10.0f, 1.01f};
  camera.lookAt = corvane::Vec3{0.0f, 0.0f, 1.0f};
  const window::View view = window::ViewOf(camera);
  EXPECT_EQ(view.up[0], 0.0);
  EXPECT_EQ(view.up[1], -1.0);
  EXPECT_EQ(view.up[2], 0.0);
  EXPECT_DOUBLE_EQ(view.center[2], 1.0);
}

// Vectors within the limits that a single-precision view cannot square: an
// up vector of a tiny or a huge length, an eye very near to or very far from
// the point looked at. Each is drawn as the same camera with vectors of
// ordinary length draws it (nothing at all where the eye is too far for
// anything to be in view), says nothing, and leaves the next frame lit as
// that camera would.
struct ExtremeCamera {
  const char* what;
  std::function<void()> set;        // the camera, with the extreme vector
  std::function<void()> reference;  // the same camera with ordinary lengths
  bool seesNothing;                 // the eye is too far off for anything to be in view
};

TEST_F(CameraView, VectorsThatAFloatCannotSquareAreDrawnAsTheirDirections) {
  using corvane::Vec3;
  const auto camera = [](Vec3 eye, Vec3 lookAt, Vec3 up) {
    return [=] {
      cvSetCameraPos(eye.x, eye.y, eye.z);
      cvSetCameraLookAt(lookAt.x, lookAt.y, lookAt.z);
      cvSetCameraUp(up.x, up.y, up.z);
    };
  };
  const Vec3 startEye{0.0f, 6.0f, 2.0f};
  const Vec3 origin{0.0f, 0.0f, 0.0f};
  const Vec3 minusY{0.0f, -1.0f, 0.0f};
  const std::vector<ExtremeCamera> cases = {
      {"up (0, 0, 1e-30)", camera(startEye, origin, {0, 0, 1e-30f}), camera(startEye, origin, {0, 0, 1}), false},
      {"up (0, 0, 1e-38)", camera(startEye, origin, {0, 0, 1e-38f}), camera(startEye, origin, {0, 0, 1}), false},
      {"up (0, 0, 1e-45)", camera(startEye, origin, {0, 0, 1e-45f}), camera(startEye, origin, {0, 0, 1}), false},
      {"up (0, 0, 1e20)", camera(startEye, origin, {0, 0, 1e20f}), camera(startEye, origin, {0, 0, 1}), false},
      {"up (1e38, 1e38, 1e38)", camera(startEye, origin, {1e38f, 1e38f, 1e38f}), camera(startEye, origin, {1, 1, 1}),
       false},
      {"up (0, -3e38, 1e-30)", camera(startEye, origin, {0, -3e38f, 1e-30f}), camera(startEye, origin, minusY), false},
      {"look-at 1e-30 from the eye, up at the sphere", camera({0, 0, 1e-30f}, {0, 0, 2e-30f}, minusY),
       camera({0, 0, 1e-30f}, {0, 0, 1}, minusY), false},
      {"the eye 6e20 off", camera({0, 6e20f, 2e20f}, origin, minusY), camera(startEye, origin, minusY), true},
      {"the eye at 3e38 on each axis", camera({3e38f, 3e38f, 3e38f}, origin, minusY), camera({3, 3, 3}, origin, minusY),
       true},
      {"the eye at 3e38, looking at -3e38", camera({0, 3e38f, 2e38f}, {0, -3e38f, -2e38f}, minusY),
       camera({0, 3, 2}, origin, minusY), true},
  };
  const auto restart = [&] {
    camera(startEye, origin, minusY)();
    EngineFrame();
  };
  for (const ExtremeCamera& c : cases) {
    SCOPED_TRACE(c.what);
    // The reference: the ordinary camera's frame, then the start-up
    // camera's frame, lit through the ordinary camera's view.
    restart();
    StderrOf(c.reference);
    const Census reference = EngineFrame();
    camera(startEye, origin, minusY)();
    const Census referenceNext = EngineFrame();

    restart();
    const std::string written = OutputOf(c.set).err;
    EXPECT_EQ(written, "");
    const Census drawn = EngineFrame();
    if (c.seesNothing) {
      EXPECT_TRUE(drawn.Blank()) << drawn;
    } else {
      EXPECT_FALSE(drawn.Blank()) << drawn;
      EXPECT_NEAR(drawn.ground, reference.ground, 50) << drawn << " / " << reference;
      EXPECT_NEAR(drawn.yellow, reference.yellow, 50) << drawn << " / " << reference;
      EXPECT_NEAR(drawn.other, reference.other, 50) << drawn << " / " << reference;
    }
    camera(startEye, origin, minusY)();
    const Census next = EngineFrame();
    EXPECT_NEAR(next.yellow, referenceNext.yellow, 50) << next << " / " << referenceNext;
    EXPECT_NEAR(next.other, referenceNext.other, 50) << next << " / " << referenceNext;
    EXPECT_EQ(next.ground, referenceNext.ground) << next << " / " << referenceNext;
  }
}

// Ordinary cameras get gluLookAt's own matrix, bit for bit.
TEST_F(CameraView, AnOrdinaryCameraGetsGluLookAtsMatrixExactly) {
  struct Ordinary {
    corvane::Vec3 eye, lookAt, up;
  };
  const std::vector<Ordinary> cases = {
      {{0, 6, 2}, {0, 0, 0}, {0, -1, 0}},
      {{0, 0, 12}, {0, 0, 0}, {0, -1, 0}},
      {{3.7f, -2.2f, 9.1f}, {0.3f, 0.1f, 0.7f}, {0, 0, 1}},
      {{50, -30, 20}, {-1, 2, 0.5f}, {1, 1, 1}},
      {{0.1f, 0.2f, 0.3f}, {0.4f, -0.5f, 0.1f}, {0.2f, -3, 0.7f}},
  };
  for (const Ordinary& c : cases) {
    SCOPED_TRACE(c.eye.x);
    Engine().frame.camera.eye = c.eye;
    Engine().frame.camera.lookAt = c.lookAt;
    Engine().frame.camera.up = c.up;
    StdoutOf([] { cvBeginScene(); });
    GLfloat drawn[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, drawn);
    glLoadIdentity();
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.lookAt.x, c.lookAt.y, c.lookAt.z, c.up.x, c.up.y, c.up.z);
    GLfloat expected[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, expected);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(drawn[i], expected[i]) << "element " << i;
  }
}
}  // namespace
}  // namespace corvane::gltest
