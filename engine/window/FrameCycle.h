// The frame cycle driven by the caller: start-up, begin and present a frame,
// the quit and shutdown states, the fullscreen toggle and the camera.
#pragma once

#include <array>
#include <cstdint>

#include "core/EngineTypes.h"
#include "platform/Platform.h"

namespace corvane {

struct MisuseNotes;

struct FrameClock {
  std::uint32_t frameStartTick = 0;
  std::uint32_t previousFrameTick = 0;
  std::uint32_t elapsedMs = 0;
  std::uint32_t fpsWindowStartTick = 0;
  std::int32_t framesCounted = 0;
};

struct Camera {
  Vec3 eye;
  Vec3 lookAt;
  Vec3 up{0.0f, -1.0f, 0.0f};  // the view's up vector (cvSetCameraUp)
};

}  // namespace corvane

namespace corvane::draw {
struct DrawingState;
}  // namespace corvane::draw

namespace corvane::window {

struct RenderWindow;

// The frame cycle's state: the quit and shutdown states, the last message
// handled, the clock and the camera.
struct FrameCycle {
  std::int32_t shutdownFlag = 0;
  std::int32_t quitFlag = 0;
  platform::Message lastMessage;
  FrameClock clock;
  Camera camera;
  // Between cvBeginScene and cvRender: the back buffer holds the frame
  // being drawn, which cvReadFrame and cvSaveFrame read.
  bool frameOpen = false;
};

// What cvBeginScene hands to gluLookAt: the camera's eye, look-at point and
// up vector; where those give no view (the eye is the
// point looked at, or the direction runs along the up vector), the fallback
// that still shows the scene.
struct View {
  std::array<double, 3> eye;
  std::array<double, 3> center;
  std::array<double, 3> up;
};
View ViewOf(const Camera& camera);

std::int32_t InitEngine(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes);
std::int32_t BeginScene(const RenderWindow& renderWindow, FrameCycle& frame, MisuseNotes& notes);
std::int32_t Render(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes);
std::int32_t IsShutdown(const FrameCycle& frame);
std::int32_t Shutdown(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw, MisuseNotes& notes);
// For the first call after the engine's owner thread `endedOwner` ended:
// what that thread left of its window is released without boxes, the
// engine is shut down as after a quit, and one line says so.
void ShutDownAfterEndedOwner(RenderWindow& renderWindow, FrameCycle& frame, draw::DrawingState& draw,
                             const char* exportName, std::uint64_t endedOwner, std::uint64_t newOwner);
std::int32_t SetCameraPos(FrameCycle& frame, MisuseNotes& notes, float x, float y, float z);
std::int32_t SetCameraLookAt(FrameCycle& frame, MisuseNotes& notes, float x, float y, float z);
std::int32_t IncCameraPos(FrameCycle& frame, MisuseNotes& notes, float dx, float dy, float dz);
// Sets the view's up vector (any finite non-zero direction; (0, -1, 0)
// until set, and again after InitCorvaneEngine).
std::int32_t SetCameraUp(FrameCycle& frame, float x, float y, float z);

}  // namespace corvane::window
