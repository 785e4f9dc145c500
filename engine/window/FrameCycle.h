// The frame cycle driven by the caller: start-up, begin and present a frame,
// the quit and shutdown states, the fullscreen toggle and the camera.
#pragma once

#include <array>
#include <cstdint>

#include "core/EngineState.h"

namespace corvane::window {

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

std::int32_t InitEngine();
std::int32_t BeginScene();
std::int32_t Render();
std::int32_t IsShutdown();
std::int32_t Shutdown();
// For the first call after the engine's owner thread `endedOwner` ended:
// what that thread left of its window is released without boxes, the
// engine is shut down as after a quit, and one line says so.
void ShutDownAfterEndedOwner(const char* exportName, std::uint64_t endedOwner, std::uint64_t newOwner);
std::int32_t SetCameraPos(float x, float y, float z);
std::int32_t SetCameraLookAt(float x, float y, float z);
std::int32_t IncCameraPos(float dx, float dy, float dz);
// Sets the view's up vector (any finite non-zero direction; (0, -1, 0)
// until set, and again after InitCorvaneEngine).
std::int32_t SetCameraUp(float x, float y, float z);

}  // namespace corvane::window
