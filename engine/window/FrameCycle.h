// The frame cycle driven by the caller: start-up, begin and present a frame,
// the quit and shutdown states, the fullscreen toggle and the camera.
#pragma once

#include <cstdint>

namespace corvane::window {

std::int32_t InitEngine();
std::int32_t BeginScene();
std::int32_t Render();
std::int32_t IsShutdown();
std::int32_t Shutdown();
std::int32_t SetCameraPos(float x, float y, float z);
std::int32_t SetCameraLookAt(float x, float y, float z);
std::int32_t IncCameraPos(float dx, float dy, float dz);

}  // namespace corvane::window
