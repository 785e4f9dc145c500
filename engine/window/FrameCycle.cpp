#include "window/FrameCycle.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Diagnostics.h"
#include "core/PlatformInUse.h"
#include "draw/DrawingState.h"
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

// The view's up vector unless the caller sets another (cvSetCameraUp):
// negative y.
constexpr Vec3 kDefaultUp{0.0f, -1.0f, 0.0f};
// Where the view has no direction of its own (the eye is the point looked
// at), it looks the way the start-up camera looks, from (0, 6, 2) at the
// origin; where the direction runs along the up vector, z is up instead (or,
// for a view along z, negative y).
constexpr double kFallbackDirection[3] = {0.0, -6.0, -2.0};
constexpr double kFallbackUps[2][3] = {{0.0, 0.0, 1.0}, {0.0, -1.0, 0.0}};
// A direction within this angle (radians) of the up vector counts as along it.
constexpr double kParallelLimit = 1e-6;

enum class ViewFault { kNone, kNoDirection, kAlongUp };

// True when `a` runs along `b` (both non-zero), within kParallelLimit.
bool Along(const double a[3], const double b[3]) {
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double across = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  const double lengths =
      std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // The cross product's length is both lengths multiplied by the sine of the angle, so the limit
  // works for vectors of any scale, and opposite directions count as along too. For (0, -6, -2)
  // and (0, 0, 1) the test is 6 <= 1e-6 * 6.32, which is false.
  return across <= kParallelLimit * lengths;
}

void DirectionOf(const Camera& camera, double d[3]) {
  // Widened before subtracting: two finite floats near 3e38 with opposite signs would overflow a
  // float difference, but not a double one.
  d[0] = double(camera.lookAt.x) - double(camera.eye.x);
  d[1] = double(camera.lookAt.y) - double(camera.eye.y);
  d[2] = double(camera.lookAt.z) - double(camera.eye.z);
}

ViewFault FaultOf(const Camera& camera) {
  double d[3];
  DirectionOf(camera, d);
  // Tested first because Along is true for a zero vector (0 <= 0), which would turn this case into
  // kAlongUp.
  if (d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0) return ViewFault::kNoDirection;
  const double up[3] = {camera.up.x, camera.up.y, camera.up.z};
  return Along(d, up) ? ViewFault::kAlongUp : ViewFault::kNone;
}

// The up vector drawn with a view that runs along the camera's own.
const double* FallbackUpOf(const Camera& camera) {
  double d[3];
  DirectionOf(camera, d);
  // With the default up, an eye at (0, 6, 0) looking at the origin gives d = (0, -6, 0); that does
  // not run along z, so z becomes up. Only a view along z itself gets the second choice.
  return Along(d, kFallbackUps[0]) ? kFallbackUps[1] : kFallbackUps[0];
}

// Says once per change of camera that the view it gives is degenerate, and
// what is drawn instead.
void CheckView(const char* exportName, const Camera& before, const Camera& camera) {
  const bool changed = std::memcmp(&before, &camera, sizeof camera) != 0;
  const ViewFault fault = FaultOf(camera);
  if (!changed || fault == ViewFault::kNone) return;
  const Vec3& e = camera.eye;
  const Vec3& c = camera.lookAt;
  if (fault == ViewFault::kNoDirection) {
    Misuse(exportName,
           "the eye (%g, %g, %g) is the point looked at, which gives no view; drawing the view along (%g, %g, %g) "
           "instead",
           double(e.x), double(e.y), double(e.z), kFallbackDirection[0], kFallbackDirection[1], kFallbackDirection[2]);
  } else {
    const double* up = FallbackUpOf(camera);
    Misuse(exportName,
           "the view from (%g, %g, %g) to (%g, %g, %g) runs along the up vector (%g, %g, %g), which gives no view; "
           "drawing it with (%g, %g, %g) as up instead",
           double(e.x), double(e.y), double(e.z), double(c.x), double(c.y), double(c.z), double(camera.up.x),
           double(camera.up.y), double(camera.up.z), up[0], up[1], up[2]);
  }
}

// Scales v by a power of two so that its largest component lies in
// [0.5, 1): the direction stays exactly as it was.
void ScaleToUnitOrder(double v[3]) {
  const double largest = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
  if (largest == 0.0) return;
  int exponent = 0;
  std::frexp(largest, &exponent);
  for (int i = 0; i < 3; ++i) v[i] = std::ldexp(v[i], -exponent);
}

// An eye farther out than this along any axis sees what an eye this far
// sees: nothing of the world, which lies within +-1e6 of the origin (the
// view reaches 100 units), so the view's translation stays finite.
constexpr double kFarthestEye = 1e30;

// Multiplies the view into the model-view matrix: gluLookAt's matrix,
// which it works out in single precision. A direction or an up vector
// whose squared length under- or overflows a float (an up vector of
// (0, 0, 1e-30) or (1e38, 1e38, 1e38), an eye 1e20 from the point looked
// at) would give a matrix of zeros or NaN, which draws nothing and places
// the next frame's light through it. Both vectors are scaled by a power of
// two first, which changes no bit of the matrix, and the eye is applied
// after the turn, as gluLookAt does.
void LoadView(const View& view) {
  double direction[3];
  double up[3] = {view.up[0], view.up[1], view.up[2]};
  double eye[3];
  for (int i = 0; i < 3; ++i) {
    direction[i] = view.center[i] - view.eye[i];
    eye[i] = std::clamp(view.eye[i], -kFarthestEye, kFarthestEye);
  }
  ScaleToUnitOrder(direction);
  ScaleToUnitOrder(up);
  gluLookAt(0.0, 0.0, 0.0, direction[0], direction[1], direction[2], up[0], up[1], up[2]);
  glTranslated(-eye[0], -eye[1], -eye[2]);
}

// A key's auto-repeat: a key-down whose previous state was down (bit 30 of
// lParam).
constexpr std::intptr_t kKeyWasDown = std::intptr_t(1) << 30;
// WM_KEYF1: Windows posts one to the window for every F1 key-down it hands
// out, repeats included; DefWindowProc turns it into WM_HELP.
constexpr std::uint32_t kKeyF1Message = 0x004D;
// A bound on the messages one frame drops, for a queue that never runs dry.
constexpr int kMostDropped = 256;

// True for a message for the render window that only repeats a key the key
// table holds down already: an auto-repeated key-down of that key (handled,
// it would only set the table's entry again and, translated, add a
// character message that nothing reads), or the WM_KEYF1 of a held F1.
bool RepeatOfHeldKey(const RenderWindow& window, const Message& message) {
  if (message.window == kNone || message.window != window.window) return false;
  if (message.message == kKeyF1Message) return window.keyDown[VK_F1] == 1;
  return message.message == WM_KEYDOWN && (message.lParam & kKeyWasDown) != 0 &&
         message.wParam < static_cast<std::uintptr_t>(kKeyCount) && window.keyDown[message.wParam] == 1;
}

// The one message a frame handles. A held key repeats faster than slow
// frames pass (a big pile, a software GL, a slow machine) and its repeats
// would keep the queue from ever running empty while it is held, so that
// the key table, read only in a frame that finds the queue empty, would not
// be read until the key is up again: such repeats are taken off the queue
// and dropped on the way (with the messages Windows makes of them).
bool TakeMessage(Platform& platform, const RenderWindow& window, Message& message) {
  for (int dropped = 0; platform.PeekMessage(message); ++dropped) {
    if (dropped == kMostDropped || !RepeatOfHeldKey(window, message)) return true;
  }
  return false;
}

void ToggleFullscreen(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw) {
  renderWindow.keyDown[VK_F1] = 0;
  CloseRenderWindow(renderWindow, frame, draw);
  renderWindow.fullscreenMode = !renderWindow.fullscreenMode;
  const std::int32_t opened =
      OpenRenderWindow(renderWindow, frame, draw, kToggledTitle, kWidth, kHeight, kBits, renderWindow.fullscreenMode);
  if (opened == 0 && PlatformInUse().DisplayLost()) {
    // The X server went away while the window was made again: the run ends
    // as the loss ends it for an open window, as its close button would.
    PlatformInUse().PostQuitMessage(0);
  }
}

}  // namespace

View ViewOf(const Camera& camera) {
  View view;
  const Vec3& e = camera.eye;
  const Vec3& c = camera.lookAt;
  view.eye = {e.x, e.y, e.z};
  view.center = {c.x, c.y, c.z};
  view.up = {camera.up.x, camera.up.y, camera.up.z};
  switch (FaultOf(camera)) {
    case ViewFault::kNone: break;
    case ViewFault::kNoDirection:
      // The eye stays where it is and only the target moves: an eye at (1, 1, 1) looks at (1, -5,
      // -1).
      for (int i = 0; i < 3; ++i) view.center[i] = view.eye[i] + kFallbackDirection[i];
      break;
    case ViewFault::kAlongUp: {
      const double* up = FallbackUpOf(camera);
      view.up = {up[0], up[1], up[2]};
      break;
    }
  }
  return view;
}

std::int32_t InitEngine(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes) {
  notes.started = true;
  if (renderWindow.window != kNone) {
    Misuse("InitCorvaneEngine",
           "a window is already open, so this call fails (result 0) and the open window stays in "
           "use; call cvShutdown before starting again");
  }
  frame.shutdownFlag = 0;
  frame.quitFlag = 0;
  frame.camera.eye = Vec3{0.0f, 6.0f, 2.0f};
  frame.camera.lookAt = Vec3{0.0f, 0.0f, 0.0f};
  frame.camera.up = kDefaultUp;
  frame.frameOpen = false;
  // A key still down from the previous run (Escape, most of all) must not
  // act on the new window.
  std::memset(renderWindow.keyDown, 0, sizeof renderWindow.keyDown);

  const int answer = PlatformInUse().MessageBox(kNone, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                                                MB_YESNO | MB_ICONQUESTION);
  renderWindow.fullscreenMode = (answer == IDYES);
  const std::int32_t opened =
      OpenRenderWindow(renderWindow, frame, draw, kTitle, kWidth, kHeight, kBits, renderWindow.fullscreenMode);
  return opened == 1 ? 1 : 0;
}

std::int32_t BeginScene(const RenderWindow& renderWindow, FrameCycle& frame, MisuseNotes& notes) {
  NoteIfNotStarted(notes, "cvBeginScene", "there is no window, the frame draws nothing");
  PlatformInUse().BeginDrawing();
  // Once the window's display is gone, the frame is counted but not one GL
  // call is made.
  const bool drawing = !PlatformInUse().DisplayLost();
  if (drawing) {
    const GLfloat lightPosition[4] = {draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2],
                                      0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
  }

  FrameClock& clock = frame.clock;
  const std::uint32_t now = PlatformInUse().GetTickCount();
  clock.frameStartTick = now;
  clock.elapsedMs = now - clock.previousFrameTick;

  if (drawing && !PlatformInUse().DisplayLost()) {
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LoadView(ViewOf(frame.camera));
  }
  frame.frameOpen = renderWindow.renderContext != kNone;
  return 1;
}

std::int32_t Render(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes) {
  NoteIfNotStarted(notes, "cvRender", "there is no window, nothing is presented");
  Platform& platform = PlatformInUse();
  FrameClock& clock = frame.clock;
  frame.frameOpen = false;

  if (platform.GetTickCount() - clock.fpsWindowStartTick >= kFpsWindowMs) {
    clock.fpsWindowStartTick = platform.GetTickCount();
    Trace("fps %d\n", clock.framesCounted);
    clock.framesCounted = 0;
  }
  ++clock.framesCounted;

  if (frame.quitFlag == 1) {
    if (frame.shutdownFlag == 0) {
      CloseRenderWindow(renderWindow, frame, draw);
      frame.shutdownFlag = 1;
    } else {
      Trace("Cannot Render!! : Corvane Engine was shutdown\n");
    }
    return 0;
  }

  clock.previousFrameTick = clock.frameStartTick;

  Message& message = frame.lastMessage;
  if (TakeMessage(platform, renderWindow, message)) {
    if (message.message == WM_QUIT) {
      frame.quitFlag = 1;
      return 0;
    }
    platform.TranslateMessage(message);
    platform.DispatchMessage(message);
    platform.SwapBuffers(renderWindow.deviceContext);
    return 1;
  }

  if (renderWindow.keyDown[VK_ESCAPE] == 1) {
    frame.quitFlag = 1;
  } else {
    platform.SwapBuffers(renderWindow.deviceContext);
  }
  if (renderWindow.keyDown[VK_F1] == 1) {
    ToggleFullscreen(renderWindow, frame, draw);
  }
  return 1;
}

std::int32_t IsShutdown(const FrameCycle& frame) { return frame.shutdownFlag; }

std::int32_t Shutdown(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes) {
  NoteIfNotStarted(notes, "cvShutdown", "there is no window to close, the engine is only marked as shut down");
  CloseRenderWindow(renderWindow, frame, draw);
  const auto code = static_cast<std::int32_t>(frame.lastMessage.wParam);
  frame.shutdownFlag = 1;
  return code;
}

void ShutDownAfterEndedOwner(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw,
                             const char* exportName, std::uint64_t endedOwner, std::uint64_t newOwner) {
  const auto ended = static_cast<unsigned long long>(endedOwner);
  const auto now = static_cast<unsigned long long>(newOwner);
  if (!WindowHeld(renderWindow)) {
    Misuse(exportName, "thread %llu, which owned the engine, has ended; the engine belongs to this thread, %llu, now",
           ended, now);
    return;
  }
  CloseRenderWindow(renderWindow, frame, draw, Teardown::kLeftBehind);
  frame.quitFlag = 1;
  frame.shutdownFlag = 1;
  Misuse(exportName,
         "thread %llu, which owned the engine, has ended with its window open; the window is closed and the engine "
         "shut down (cvIsShutdown returns 1); the engine belongs to this thread, %llu, now: InitCorvaneEngine opens "
         "a new window",
         ended, now);
}

namespace {

// What a camera call before InitCorvaneEngine comes to.
constexpr const char* kCameraReset = "InitCorvaneEngine sets the camera back to eye (0, 6, 2), look-at (0, 0, 0)";

// Stores a camera point unless it is not finite.
std::int32_t StoreCameraPoint(MisuseNotes& notes, const char* exportName, const char* what, Vec3& point, float x,
                              float y, float z) {
  if (!AllFinite(x, y, z)) {
    Refuse(exportName, "%s (%g, %g, %g) is not finite", what, double(x), double(y), double(z));
    return 0;
  }
  NoteIfNotStarted(notes, exportName, kCameraReset);
  point = Vec3{x, y, z};
  return 1;
}

}  // namespace

std::int32_t SetCameraPos(FrameCycle& frame, MisuseNotes& notes, float x, float y, float z) {
  const Camera before = frame.camera;
  const std::int32_t result = StoreCameraPoint(notes, "cvSetCameraPos", "eye point", frame.camera.eye, x, y, z);
  CheckView("cvSetCameraPos", before, frame.camera);
  return result;
}

std::int32_t SetCameraLookAt(FrameCycle& frame, MisuseNotes& notes, float x, float y, float z) {
  const Camera before = frame.camera;
  const std::int32_t result =
      StoreCameraPoint(notes, "cvSetCameraLookAt", "look-at point", frame.camera.lookAt, x, y, z);
  CheckView("cvSetCameraLookAt", before, frame.camera);
  return result;
}

std::int32_t IncCameraPos(FrameCycle& frame, MisuseNotes& notes, float dx, float dy, float dz) {
  const Camera before = frame.camera;
  Vec3& eye = frame.camera.eye;
  const double scale = static_cast<double>(frame.clock.elapsedMs) / 10000.0;
  const Vec3 moved{static_cast<float>(eye.x + dx * scale), static_cast<float>(eye.y + dy * scale),
                   static_cast<float>(eye.z + dz * scale)};
  const bool ok = AllFinite(moved.x, moved.y, moved.z);
  if (ok) eye = moved;
  Trace("Campos3 x%fy%fz%f c2-%f ms-%f", double(eye.x), double(dy), double(dz), double(eye.z), scale);
  CheckView("cvIncCameraPos", before, frame.camera);
  if (!ok) {
    Refuse("cvIncCameraPos", "rates (%g, %g, %g) would move the eye point to a value that is not finite", double(dx),
           double(dy), double(dz));
    return 0;
  }
  NoteIfNotStarted(notes, "cvIncCameraPos", kCameraReset);
  return 1;
}

std::int32_t SetCameraUp(FrameCycle& frame, float x, float y, float z) {
  if (!AllFinite(x, y, z) || (x == 0.0f && y == 0.0f && z == 0.0f)) {
    Refuse("cvSetCameraUp", "up vector (%g, %g, %g) is not a finite direction", double(x), double(y), double(z));
    return 0;
  }
  const Camera before = frame.camera;
  frame.camera.up = Vec3{x, y, z};
  CheckView("cvSetCameraUp", before, frame.camera);
  return 1;
}

}  // namespace corvane::window
