/*
 * Opens and closes the program's OpenGL window and answers the messages sent to it. Opening runs
 * as a chain in which each step uses the handle made before it: class, display mode, window,
 * device context, pixel format, GL context, then the first view set-up. The handles are kept in
 * RenderWindow, so a failure after the window step can hand over to CloseRenderWindow, which takes
 * down whatever exists in reverse order. The window procedure receives no state from its caller
 * and reaches the same RenderWindow through Engine(), where it records keys.
 */
#include "window/RenderWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

#include "core/EngineState.h"  // RenderWindowProc only: the message dispatch passes no state
#include "core/PlatformInUse.h"
#include "draw/DrawingState.h"
#include "window/FrameCycle.h"

namespace corvane::window {

using namespace platform;

namespace {

constexpr const char* kClassName = "OpenGL";

void ShowError(const char* text) { PlatformInUse().MessageBox(kNone, text, "ERROR", MB_OK | MB_ICONEXCLAMATION); }

void ShowShutdownError(const char* text) {
  PlatformInUse().MessageBox(kNone, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

// Tears down what exists, then tells the user why the window did not open.
std::int32_t FailOpen(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw, const char* text) {
  // The teardown comes before the box, so a fullscreen display is back in its normal mode when the
  // user reads the text.
  CloseRenderWindow(renderWindow, frame, draw);
  ShowError(text);
  return 0;
}

void FillPixelFormat(PixelFormatRequest& request, int bits) {
  request = PixelFormatRequest{};
  request.size = 40;
  request.version = 1;
  request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.pixelType = PFD_TYPE_RGBA;
  // Only the low eight bits fit the field: 32 stays 32, while 256 would become 0.
  request.colorBits = static_cast<std::uint8_t>(bits & 0xFF);
  request.depthBits = 16;
  request.layerType = PFD_MAIN_PLANE;
}

bool RegisterWindowClass(Platform& platform, Handle instance) {
  WindowClass windowClass;
  // CS_OWNDC gives the window a device context of its own, which keeps its pixel format for as
  // long as the window lives.
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.windowProc = &RenderWindowProc;
  windowClass.instance = instance;
  windowClass.icon = platform.LoadIcon(IDI_WINLOGO);
  windowClass.cursor = platform.LoadCursor(IDC_ARROW);
  windowClass.className = kClassName;
  return platform.RegisterClass(windowClass) != 0;
}

// Switches the display to the mode; where it cannot, asks whether to run in
// a window instead (and then clears fullscreenMode). False when the user
// would rather not run at all.
bool EnterFullscreenOrAsk(Platform& platform, RenderWindow& renderWindow, int width, int height, int bits) {
  DisplayMode mode;
  mode.size = 156;
  // Only the members named in this mask are taken into account, so the refresh rate is left to the
  // system.
  mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.bitsPerPel = static_cast<std::uint32_t>(bits);
  mode.pelsWidth = static_cast<std::uint32_t>(width);
  mode.pelsHeight = static_cast<std::uint32_t>(height);
  if (platform.ChangeDisplaySettings(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  const int answer = platform.MessageBox(kNone,
                                         "The Requested Fullscreen Mode Is Not Supported By\n"
                                         "Your Video Card. Use Windowed Mode Instead?",
                                         "Ostrik GL", MB_YESNO | MB_ICONEXCLAMATION);
  if (answer != IDYES) return false;
  // The caller reads this flag again to pick the window style, and CloseRenderWindow reads it to
  // decide whether a display mode must be restored.
  renderWindow.fullscreenMode = false;
  return true;
}

}  // namespace

bool WindowHeld(const RenderWindow& renderWindow) {
  return renderWindow.window != kNone || renderWindow.renderContext != kNone;
}

std::int32_t OpenRenderWindow(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw,
                              const char* title, int width, int height, int bits, bool wantFullscreen) {
  Platform& platform = PlatformInUse();
  const auto failOpen = [&](const char* text) { return FailOpen(renderWindow, frame, draw, text); };

  renderWindow.fullscreenMode = wantFullscreen;
  renderWindow.instance = platform.GetModuleHandle();

  if (!RegisterWindowClass(platform, renderWindow.instance)) {
    ShowError("Failed To Register The Window Class.");
    return 0;
  }
  // Cleared only once registration has succeeded, so that the next teardown unregisters the class
  // again.
  renderWindow.classUnregistered = false;
  if (renderWindow.fullscreenMode && !EnterFullscreenOrAsk(platform, renderWindow, width, height, bits)) {
    platform.MessageBox(kNone, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
    return 0;
  }

  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  if (renderWindow.fullscreenMode) {
    // ShowCursor moves a counter instead of setting a state, so this call is balanced by the
    // ShowCursor(true) in CloseRenderWindow.
    platform.ShowCursor(false);
    exStyle = WS_EX_APPWINDOW;
    style = WS_POPUP;
  } else {
    exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    style = WS_OVERLAPPEDWINDOW;
  }

  Rect rect;
  rect.right = width;
  rect.bottom = height;
  // Grows the rectangle by the frame so that the drawing area, not the whole window, gets the
  // requested size. With borders of 8 on each side, a width of 640 becomes -8 to 648, and the
  // window is created 656 wide.
  platform.AdjustWindowRectEx(rect, style, false, exStyle);

  renderWindow.window =
      platform.CreateWindowEx(exStyle, kClassName, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                              rect.right - rect.left, rect.bottom - rect.top, kNone, kNone, renderWindow.instance);
  if (renderWindow.window == kNone) {
    // The box keeps its text; the system's reason (a GL runtime that is not
    // installed, say) follows it on standard error, so that a user knows
    // what is missing.
    const std::string reason = platform.WindowFailureReason();
    // The reason is fetched before this call because the teardown inside it makes further platform
    // calls. It is printed only after the box has been closed.
    failOpen("Window Creation Error.");
    if (!reason.empty()) {
      std::fprintf(stderr, "CorvaneEngine: the window could not be made: %s\n", reason.c_str());
      std::fflush(stderr);
    }
    return 0;
  }

  // The request is filled at the first opening and reused by later ones, so a different bits value
  // passed later does not alter it.
  if (!renderWindow.pixelFormatFilled) {
    FillPixelFormat(renderWindow.pixelFormat, bits);
    renderWindow.pixelFormatFilled = true;
  }

  renderWindow.deviceContext = platform.GetDC(renderWindow.window);
  if (renderWindow.deviceContext == kNone) return failOpen("Can't Create A GL Device Context.");

  const int format = platform.ChoosePixelFormat(renderWindow.deviceContext, renderWindow.pixelFormat);
  if (format == 0) return failOpen("Can't Find A Suitable PixelFormat.");

  // Windows lets a window's pixel format be set only once, and it must be set before the GL
  // context is created.
  if (!platform.SetPixelFormat(renderWindow.deviceContext, format, renderWindow.pixelFormat))
    return failOpen("Can't Set The PixelFormat.");

  renderWindow.renderContext = platform.CreateGlContext(renderWindow.deviceContext);
  if (renderWindow.renderContext == kNone) return failOpen("Can't Create A GL Rendering Context.");

  // The GL calls at the end of this function act on the current context, so they have to stay
  // below this step.
  if (!platform.MakeCurrent(renderWindow.deviceContext, renderWindow.renderContext)) {
    return failOpen("Can't Activate The GL Rendering Context.");
  }

  platform.ShowWindow(renderWindow.window, SW_SHOW);
  platform.SetForegroundWindow(renderWindow.window);
  platform.SetFocus(renderWindow.window);

  ResizeView(width, height);
  SetupGlState();
  // Light 0 gets a grey ambient term in every new context, so that the faces
  // turned away from the light still show their colour.
  const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  return 1;
}

void CloseRenderWindow(RenderWindow& renderWindow, const FrameCycle& frame, draw::DrawingState& draw,
                       Teardown teardown) {
  // Once the shutdown flag is set this does nothing, so a caller must close the window first and
  // set the flag afterwards.
  if (frame.shutdownFlag != 0) return;

  Platform& platform = PlatformInUse();
  // A failed step is at most reported; the remaining steps still run.
  const auto failed = [teardown](bool ok, const char* text) {
    if (!ok && teardown == Teardown::kOwnWindow) ShowShutdownError(text);
  };

  if (renderWindow.fullscreenMode) {
    platform.ChangeDisplaySettings(nullptr, 0);
    platform.ShowCursor(true);
  }

  if (renderWindow.renderContext != kNone) {
    // The context is detached from the thread before it is deleted. Its handle is then cleared
    // even on failure, so a second close skips this block.
    failed(platform.MakeCurrent(kNone, kNone), "Release Of DC And RC Failed.");
    failed(platform.DeleteGlContext(renderWindow.renderContext), "Release Rendering Context Failed.");
    renderWindow.renderContext = kNone;
    draw::ForgetSphereList(draw);
  }

  if (renderWindow.deviceContext != kNone) {
    // Releasing the device context needs the window handle, so it comes before DestroyWindow.
    failed(platform.ReleaseDC(renderWindow.window, renderWindow.deviceContext) == 1, "Release Device Context Failed.");
    renderWindow.deviceContext = kNone;
  }

  if (renderWindow.window != kNone) {
    failed(platform.DestroyWindow(renderWindow.window), "Could Not Release hWnd.");
    renderWindow.window = kNone;
  }

  if (!renderWindow.classUnregistered) {
    // A class can be unregistered only when none of its windows remain, hence its place at the
    // end. Storing the result means a failed attempt is tried again at the next teardown.
    renderWindow.classUnregistered = platform.UnregisterClass(kClassName, renderWindow.instance);
    failed(renderWindow.classUnregistered, "Could Not Unregister Class.");
  }
}

std::intptr_t RenderWindowProc(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // The platform's message dispatch calls this with the message alone: the
  // key table is the one instance's.
  RenderWindow& renderWindow = Engine().window;
  switch (message) {
    case WM_SIZE: {
      // The width is in the low 16 bits and the height in the next 16: 0x01E00280 gives 0x280 =
      // 640 and 0x1E0 = 480.
      const auto packed = static_cast<std::uintptr_t>(lParam);
      ResizeView(static_cast<int>(packed & 0xFFFF), static_cast<int>((packed >> 16) & 0xFFFF));
      return 0;
    }
    case WM_ACTIVATE: return 0;
    // Only posts the quit message. The default handling would destroy the window here, while
    // RenderWindow still holds its handles.
    case WM_CLOSE: PlatformInUse().PostQuitMessage(0); return 0;
    case WM_KEYDOWN:
      // The bound keeps a key code of 256 or more from writing past the table.
      if (wParam < static_cast<std::uintptr_t>(kKeyCount)) renderWindow.keyDown[wParam] = 1;
      return 0;
    case WM_KEYUP:
      if (wParam < static_cast<std::uintptr_t>(kKeyCount)) renderWindow.keyDown[wParam] = 0;
      return 0;
    case WM_SYSCOMMAND:
      // Returning 0 without the default handling stops the screen saver and monitor power-down
      // from starting while the window is active.
      if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
      break;
    default: break;
  }
  return PlatformInUse().DefWindowProc(window, message, wParam, lParam);
}

void ResizeView(int width, int height) {
  // A minimised window reports a height of 0, which would divide by zero in the aspect ratio
  // below.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The 45 degrees are the vertical angle; the horizontal one follows from the aspect, 640 / 480 =
  // 1.333. The near plane is the float 0.1 widened to double, which differs slightly from the
  // double 0.1.
  gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f), 100.0);
  // Leaves the modelview matrix selected, so later transforms do not land in the projection.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// These settings belong to the GL context, so they must be made again for each new one.
std::int32_t SetupGlState() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.3f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // With GL_LEQUAL a fragment at the same depth as the stored one passes, so the later of two
  // equal surfaces is seen.
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  return 1;
}

}  // namespace corvane::window
