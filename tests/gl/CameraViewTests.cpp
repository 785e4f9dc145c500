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
    ::testing::internal::CaptureStdout();
    written = StderrOf(c.set);
    const Census drawn = EngineFrame();
    ::testing::internal::GetCapturedStdout();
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
    ::testing::internal::CaptureStdout();
    written = StderrOf([&] {
      cvSetCameraPos(camera.eye.x, camera.eye.y, camera.eye.z);
      cvSetCameraLookAt(camera.lookAt.x, camera.lookAt.y, camera.lookAt.z);
      EngineFrame();
      EngineFrame();
    });
    ::testing::internal::GetCapturedStdout();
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

}  // namespace
}  // namespace corvane::gltest
