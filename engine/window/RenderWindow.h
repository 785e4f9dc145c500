// The one OpenGL window: opening (class, display mode, window, device
// context, pixel format, GL context), closing with its teardown boxes, the
// window procedure with its key table, and the view set-up.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace corvane::window {

std::int32_t OpenRenderWindow(const char* title, int width, int height, int bits, bool wantFullscreen);
// Releases the window and its contexts. Each step that fails shows its
// "SHUTDOWN ERROR" box, unless the window is only what an ended thread left
// behind (kLeftBehind), whose parts may have gone with that thread already.
enum class Teardown { kOwnWindow, kLeftBehind };
void CloseRenderWindow(Teardown teardown = Teardown::kOwnWindow);
std::intptr_t RenderWindowProc(platform::Handle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
void ResizeView(int width, int height);
std::int32_t SetupGlState();

}  // namespace corvane::window
