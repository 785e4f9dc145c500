// The one OpenGL window: opening (class, display mode, window, device
// context, pixel format, GL context), closing with its teardown boxes, the
// window procedure with its key table, and the view set-up.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace corvane {

constexpr int kKeyCount = 256;

}  // namespace corvane

namespace corvane::draw {
struct DrawingState;
}  // namespace corvane::draw

namespace corvane::window {

struct FrameCycle;

// The window's state: its handles, whether it is fullscreen, the key table
// its procedure keeps, and the pixel format asked for.
struct RenderWindow {
  platform::Handle instance = platform::kNone;
  platform::Handle window = platform::kNone;
  platform::Handle deviceContext = platform::kNone;
  platform::Handle renderContext = platform::kNone;
  bool fullscreenMode = true;
  std::uint8_t keyDown[kKeyCount] = {};
  platform::PixelFormatRequest pixelFormat;
  bool pixelFormatFilled = false;
  // The class "OpenGL" was unregistered by a teardown and not registered
  // since: a later teardown (cvShutdown's after an opening that failed and
  // took itself down) has no class to unregister and says nothing of it.
  bool classUnregistered = false;
};

// The window, or what is left of it (a GL context), still exists.
bool WindowHeld(const RenderWindow& renderWindow);

// Opens the window; a step that fails tears down what exists (as
// CloseRenderWindow) and shows its "ERROR" box. A new GL context starts
// without the drawing's sphere list.
std::int32_t OpenRenderWindow(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw,
                              const char* title, int width, int height, int bits, bool wantFullscreen);
// Releases the window and its contexts (nothing once the engine is shut
// down), and the drawing forgets its sphere list with the GL context. Each
// step that fails shows its "SHUTDOWN ERROR" box, unless the window is only
// what an ended thread left behind (kLeftBehind), whose parts may have gone
// with that thread already.
enum class Teardown { kOwnWindow, kLeftBehind };
void CloseRenderWindow(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw,
                       Teardown teardown = Teardown::kOwnWindow);
// The window class's procedure, called by the platform's message dispatch.
std::intptr_t RenderWindowProc(platform::Handle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
void ResizeView(int width, int height);
std::int32_t SetupGlState();

}  // namespace corvane::window
