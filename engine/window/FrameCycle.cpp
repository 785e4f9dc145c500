#include "window/FrameCycle.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "draw/DrawState.h"
#include "core/Diagnostics.h"
#include "core/EngineState.h"
#include "window/RenderWindow.h"

namespace corvane::window {

using namespace platform;

namespace {

constexpr const char* kTitle = "CorvaneEngine beta by Velisar";
constexpr const char* kToggledTitle = "CorvaneEngine beta by Velisar T";
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBits = 16;
constexpr std::uint32_t kFpsWindowMs = 1000;

void ToggleFullscreen() {
  EngineState& state = Engine();
  state.window.keyDown[VK_F1] = 0;
  CloseRenderWindow();
  state.window.fullscreenMode = !state.window.fullscreenMode;
  OpenRenderWindow(kToggledTitle, kWidth, kHeight, kBits, state.window.fullscreenMode);
}

}  // namespace

std::int32_t InitEngine() {
  EngineState& state = Engine();
  state.notes.started = true;
  if (state.window.window != kNone) {
    Misuse("InitCorvaneEngine", "a window is already open, so this call fails (result 0) and the open window stays in "
                                "use; call cvShutdown before starting again");
  }
  state.frame.shutdownFlag = 0;
  state.frame.quitFlag = 0;
  state.frame.camera.eye = Vec3f{0.0f, 6.0f, 2.0f};
  state.frame.camera.lookAt = Vec3f{0.0f, 0.0f, 0.0f};
  // A key still down from the previous run (Escape, most of all) must not
  // act on the new window.
  std::memset(state.window.keyDown, 0, sizeof state.window.keyDown);

  const int answer = PlatformInUse().MessageBox(kNone, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                                     MB_YESNO | MB_ICONQUESTION);
  state.window.fullscreenMode = (answer == IDYES);
  return OpenRenderWindow(kTitle, kWidth, kHeight, kBits, state.window.fullscreenMode) == 1 ? 1 : 0;
}

std::int32_t BeginScene() {
  NoteIfNotStarted("cvBeginScene", "there is no window, the frame draws nothing");
  EngineState& state = Engine();
  const GLfloat lightPosition[4] = {draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2],
                                    0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();

  FrameClock& clock = state.frame.clock;
  const std::uint32_t now = PlatformInUse().GetTickCount();
  clock.frameStartTick = now;
  clock.elapsedMs = now - clock.previousFrameTick;

  glEnable(GL_LIGHTING);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const Camera& camera = state.frame.camera;
  gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.lookAt.x, camera.lookAt.y, camera.lookAt.z, 0.0,
            -1.0, 0.0);
  return 1;
}

std::int32_t Render() {
  NoteIfNotStarted("cvRender", "there is no window, nothing is presented");
  EngineState& state = Engine();
  Platform& os = PlatformInUse();
  FrameClock& clock = state.frame.clock;

  if (os.GetTickCount() - clock.fpsWindowStartTick >= kFpsWindowMs) {
    clock.fpsWindowStartTick = os.GetTickCount();
    Trace("fps %d\n", clock.framesCounted);
    clock.framesCounted = 0;
  }
  ++clock.framesCounted;

  if (state.frame.quitFlag == 1) {
    if (state.frame.shutdownFlag == 0) {
      CloseRenderWindow();
      state.frame.shutdownFlag = 1;
    } else {
      Trace("Cannot Render!! : Corvane Engine was shutdown\n");
    }
    return 0;
  }

  clock.previousFrameTick = clock.frameStartTick;

  Message& message = state.frame.lastMessage;
  if (os.PeekMessage(message)) {
    if (message.message == WM_QUIT) {
      state.frame.quitFlag = 1;
      return 0;
    }
    os.TranslateMessage(message);
    os.DispatchMessage(message);
    os.SwapBuffers(state.window.deviceContext);
    return 1;
  }

  if (state.window.keyDown[VK_ESCAPE] == 1) {
    state.frame.quitFlag = 1;
  } else {
    os.SwapBuffers(state.window.deviceContext);
  }
  if (state.window.keyDown[VK_F1] == 1) {
    ToggleFullscreen();
  }
  return 1;
}

std::int32_t IsShutdown() { return Engine().frame.shutdownFlag; }

std::int32_t Shutdown() {
  NoteIfNotStarted("cvShutdown", "there is no window to close, the engine is only marked as shut down");
  EngineState& state = Engine();
  CloseRenderWindow();
  const auto code = static_cast<std::int32_t>(state.frame.lastMessage.wParam);
  state.frame.shutdownFlag = 1;
  return code;
}

namespace {

// What a camera call before InitCorvaneEngine comes to.
constexpr const char* kCameraReset = "InitCorvaneEngine sets the camera back to eye (0, 6, 2), look-at (0, 0, 0)";

// Stores a camera point unless it is not finite.
std::int32_t StoreCameraPoint(const char* exportName, const char* what, Vec3f& point, float x, float y, float z) {
  if (!AllFinite(x, y, z)) {
    Refuse(exportName, "%s (%g, %g, %g) is not finite", what, double(x), double(y), double(z));
    return 0;
  }
  NoteIfNotStarted(exportName, kCameraReset);
  point = Vec3f{x, y, z};
  return 1;
}

}  // namespace

std::int32_t SetCameraPos(float x, float y, float z) {
  return StoreCameraPoint("cvSetCameraPos", "eye point", Engine().frame.camera.eye, x, y, z);
}

std::int32_t SetCameraLookAt(float x, float y, float z) {
  return StoreCameraPoint("cvSetCameraLookAt", "look-at point", Engine().frame.camera.lookAt, x, y, z);
}

std::int32_t IncCameraPos(float dx, float dy, float dz) {
  EngineState& state = Engine();
  Vec3f& eye = state.frame.camera.eye;
  const double scale = static_cast<double>(state.frame.clock.elapsedMs) / 10000.0;
  const Vec3f moved{static_cast<float>(eye.x + dx * scale), static_cast<float>(eye.y + dy * scale),
                    static_cast<float>(eye.z + dz * scale)};
  const bool ok = AllFinite(moved.x, moved.y, moved.z);
  if (ok) eye = moved;
  Trace("Campos3 x%fy%fz%f c2-%f ms-%f", double(eye.x), double(dy), double(dz), double(eye.z), scale);
  if (!ok) {
    Refuse("cvIncCameraPos", "rates (%g, %g, %g) would move the eye point to a value that is not finite", double(dx),
           double(dy), double(dz));
    return 0;
  }
  NoteIfNotStarted("cvIncCameraPos", kCameraReset);
  return 1;
}

}  // namespace corvane::window
