// The SDL2 backend of the platform contract.
//
// Which Win32 notion becomes which SDL object:
//
//   Win32 (the contract)              SDL2 (this backend)
//   --------------------------------  -----------------------------------------
//   window class (RegisterClass)      a record of this backend: name (any
//                                     case), window procedure, instance, atom
//   HWND (CreateWindowEx)             an SDL_Window; its handle is the window ID
//   WS_POPUP after a display change   SDL_WINDOW_FULLSCREEN with the stored mode
//   WS_POPUP / WS_THICKFRAME          SDL_WINDOW_BORDERLESS / SDL_WINDOW_RESIZABLE
//   ShowWindow, SetForegroundWindow,  SDL_ShowWindow/HideWindow/MinimizeWindow/
//   SetFocus                          RestoreWindow/MaximizeWindow, SDL_RaiseWindow,
//                                     SDL_SetWindowInputFocus
//   HDC (GetDC, CS_OWNDC)             a number of this backend, one per window
//   pixel format (Choose/Set)         SDL_GL_SetAttribute before the window is
//                                     made (one format, index 1)
//   HGLRC (wglCreateContext)          an SDL_GLContext
//   wglMakeCurrent                    SDL_GL_MakeCurrent
//   SwapBuffers                       SDL_GL_SwapWindow (glFinish first offscreen)
//   ChangeDisplaySettings             a mode from SDL_GetDisplayMode, applied by
//                                     SDL_SetWindowDisplayMode to the next popup
//   ShowCursor's counter              this backend's counter; SDL_ShowCursor
//   PeekMessage / DispatchMessage     SDL_PollEvent's events turned into WM_*
//                                     messages (platform/SdlKeyMap.h for keys),
//                                     queued here, handed to the window procedure
//   PostQuitMessage                   a WM_QUIT this backend gives out last
//   MessageBox                        SDL_ShowMessageBox (a child process, see
//                                     below), or a line on standard error
//   GetTickCount                      CLOCK_BOOTTIME in milliseconds
//   thread ids and watches, Sleep     gettid, platform/ThreadWatch.h
//
// Video: SDL's video subsystem starts on the first operation that needs it
// (window creation, display modes). Without
// DISPLAY and WAYLAND_DISPLAY the "offscreen" driver is used, which with
// Mesa's EGL still gives a real GL context. Message boxes, class
// registration, the cursor counter, the quit flag and the tick count work
// without video.
//
// Handles: a window's handle is its SDL window ID. Device contexts and GL
// contexts get numbers of their own from 0x10000000 up; the module handle and
// the stock icon and cursor handles are fixed numbers above those.
//
// Device contexts: every window owns one device context (as with a class
// style of CS_OWNDC): GetDC returns the same handle until the window is
// destroyed, ReleaseDC only confirms it. The pixel format belongs to that
// device context and is set once.
//
// Pixel formats: there is one format, index 1: RGBA, double buffered, a depth
// buffer of at least 16 bits, drawable to a window with OpenGL in a
// compatibility-profile context. On X11 the visual is fixed when the window
// is created, so these attributes are given to SDL before every
// SDL_CreateWindow; SDL treats them as minimums. Colour channels are left at
// SDL's minimums, which any visual of 16 bits or more meets.
//
// Display modes: ChangeDisplaySettings accepts a mode that display 0 lists
// with exactly the requested width and height (any refresh rate) and a depth
// of at least the requested bits per pixel, where a mode's depth is the
// larger of its pixel format's bits and its storage bits (an X server's
// 24-bit visual in 32-bit pixels serves requests of 16, 24 and 32). Fields
// missing from the record take the desktop mode's value. The accepted mode is
// stored and applied to the next WS_POPUP window, which becomes fullscreen.
//
// X servers: an X error while the GL context is made (an unusable GL driver)
// fails that step instead of ending the process, and the loss of the X
// server closes every window as its close button would (WM_CLOSE). From the
// moment the loss is seen, nothing of SDL's video or of the GL is called on
// the dead connection again: the X library's calls on it fail without
// waiting, but the callers go on with what they did not get (SDL waits in an
// endless loop for events that never come; the GL takes its window's size
// from a failed request and draws into a buffer of a garbage size). So the GL
// context is released at once (the GL calls that follow do nothing), windows
// and contexts are then forgotten rather than destroyed, and presenting,
// events, the cursor and display modes do nothing. No window is made after
// that (SDL keeps the dead connection, and a second one of its own that the X
// library would end the process for if SDL's video were shut down), and
// boxes are written as without a display. The loss may also come while
// SDL's video starts or a window or its GL context is made, shown or taken
// down, before the engine's handlers are on SDL's connection or inside SDL's
// and the GL driver's own waits for the server: each of those calls runs
// under RunThroughX11Loss, which leaves it at the loss; the call then fails
// (no window, no context) and the loss is handled as above. So do the
// swap, the event polling and the round trip before each frame, whose
// callers would otherwise go on after the loss inside them.
//
// Presenting: a window of the offscreen driver has no screen, and SDL's swap
// of it does nothing; SwapBuffers waits there until the GL has finished the
// frame, so that frames cannot pile up inside the driver.
//
// Message boxes are modal SDL boxes; while one is open, events of the
// backend's windows wait in SDL's queue and reach PeekMessage afterwards.
// With CORVANE_DIALOG_ANSWER=yes|no, with no display, or with a display that
// cannot be opened (the drawing goes offscreen) or is gone, the box is
// written to standard error as one "CAPTION: TEXT" line instead and answered
// No (or OK). Before video has started, the first box learns whether the
// display can be opened by opening an X connection of its own, which it
// keeps until SDL's video has one (see HoldX11Display). SDL shows a box in a
// child process, which is tied to the caller (see BoxProcessTie): a box
// closed because the caller is ending answers No (or OK), unwritten.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/DialogAnswer.h"
#include "platform/Platform.h"
#include "platform/SdlBoxProcess.h"
#include "platform/SdlKeyMap.h"
#include "platform/SdlX11Display.h"
#include "platform/ThreadWatch.h"

namespace corvane::platform {
namespace {

constexpr Handle kFirstObjectHandle = 0x10000000u;
constexpr Handle kModuleHandle = 0x40000000u;
constexpr Handle kStockIconBase = 0x50000000u;
constexpr Handle kStockCursorBase = 0x60000000u;

constexpr std::uint16_t kFirstClassAtom = 0xC000;
constexpr std::uint16_t kPixelFormatRecordSize = 40;
constexpr int kOnlyPixelFormat = 1;

constexpr std::uint32_t kWsThickFrame = 0x00040000u;
constexpr int kCwUseDefault = static_cast<int>(0x80000000u);
constexpr std::uint32_t kCdsTest = 0x00000002u;
constexpr std::uintptr_t kSysCommandMask = 0xFFF0u;
constexpr std::uintptr_t kSizeRestored = 0;
constexpr std::uintptr_t kSizeMinimized = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;
constexpr int SW_FORCEMINIMIZE = 11;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

bool HaveDisplay() { return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY"); }

// Class names compare without regard to case.
std::string ClassKey(const char* className) {
  std::string key(className);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

std::intptr_t SizeParam(int width, int height) {
  const auto low = static_cast<std::uint32_t>(width) & 0xFFFFu;
  const auto high = static_cast<std::uint32_t>(height) & 0xFFFFu;
  return static_cast<std::intptr_t>((high << 16) | low);
}

// The depth a display mode offers: bits of its pixel format or of its storage,
// whichever is larger.
std::uint32_t ModeDepth(const SDL_DisplayMode& mode) {
  const auto bits = static_cast<std::uint32_t>(SDL_BITSPERPIXEL(mode.format));
  const auto storage = static_cast<std::uint32_t>(SDL_BYTESPERPIXEL(mode.format)) * 8u;
  return std::max(bits, storage);
}

struct ClassRecord {
  WindowProc windowProc = nullptr;
  Handle instance = kNone;
  std::uint16_t atom = 0;
  int windowCount = 0;
};

struct WindowRecord {
  SDL_Window* sdlWindow = nullptr;
  std::string classKey;
  WindowProc windowProc = nullptr;
  Handle deviceContext = kNone;
  int pixelFormat = 0;
};

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() { livePlatform_.store(this); }
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  ~SdlPlatform() override {
    SdlPlatform* self = this;
    livePlatform_.compare_exchange_strong(self, nullptr);
    if (DisplayGone()) {
      return;  // nothing of the lost server's may be touched, not even to free it
    }
    for (auto& entry : glContexts_) {
      SDL_GL_DeleteContext(entry.second);
    }
    for (auto& entry : windows_) {
      SDL_DestroyWindow(entry.second.sdlWindow);
    }
    if (videoReady_) {
      SDL_ShowCursor(SDL_ENABLE);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }

  // ---- Message boxes ----------------------------------------------------------

  int MessageBox(Handle owner, const char* text, const char* caption, std::uint32_t type) override {
    const bool yesNo = (type & MB_BUTTON_MASK) == MB_YESNO;
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "Error";

    const char* scripted = std::getenv(kDialogAnswerVariable);
    if (const int answer = AnswerFromVariable(scripted, shownCaption, shownText, type, unknownAnswerSaid_)) {
      return answer;
    }

    // A display that cannot be opened shows no boxes either: a box is then
    // written as without a display (SDL would try, and fail, on every box,
    // each time leaving descriptors behind).
    if (HaveDisplay() && DisplayUsable()) {
      SDL_MessageBoxButtonData buttons[2] = {};
      int buttonCount = 0;
      if (yesNo) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        buttonCount = 2;
      } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        buttonCount = 1;
      }
      SDL_MessageBoxData box = {};
      box.flags = BoxIconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
      box.window = SdlWindowOf(owner);
      box.title = shownCaption;
      box.message = shownText;
      box.numbuttons = buttonCount;
      box.buttons = buttons;
      int pressed = -1;
      BoxProcessTie tie;
      bool shown = SDL_ShowMessageBox(&box, &pressed) == 0;
      if (!shown && !tie.Interrupted() && !DisplayGone()) {
        // The box's process could not reach the X server that the display
        // check reached a moment ago (a server resetting for another client
        // that left): once more.
        SDL_Delay(100);
        shown = SDL_ShowMessageBox(&box, &pressed) == 0;
      }
      if (shown || tie.Interrupted()) {
        // A box closed because the caller is ending answers as its Escape
        // key would.
        if (!yesNo) {
          return IDOK;
        }
        return shown && pressed == IDYES ? IDYES : IDNO;
      }
    }

    return AnswerUnshown(shownCaption, shownText, type);
  }

  // ---- Module, stock resources, classes ---------------------------------------

  Handle GetModuleHandle() override { return kModuleHandle; }
  Handle LoadIcon(int id) override { return id > 0 ? kStockIconBase + static_cast<Handle>(id) : kNone; }
  Handle LoadCursor(int id) override { return id > 0 ? kStockCursorBase + static_cast<Handle>(id) : kNone; }

  std::uint16_t RegisterClass(const WindowClass& windowClass) override {
    if (windowClass.className == nullptr || windowClass.className[0] == '\0') {
      return 0;
    }
    const std::string key = ClassKey(windowClass.className);
    if (classes_.count(key) != 0) {
      return 0;
    }
    ClassRecord record;
    record.windowProc = windowClass.windowProc;
    record.instance = windowClass.instance;
    record.atom = NextAtom();
    classes_.emplace(key, record);
    return record.atom;
  }

  // Fails for a name that is not registered under that instance, and while
  // windows of the class still exist.
  bool UnregisterClass(const char* className, Handle instance) override {
    if (className == nullptr) {
      return false;
    }
    const auto found = classes_.find(ClassKey(className));
    if (found == classes_.end() || found->second.instance != instance || found->second.windowCount > 0) {
      return false;
    }
    classes_.erase(found);
    return true;
  }

  // The window manager owns the frame: the outer rectangle is the client one.
  bool AdjustWindowRectEx(Rect&, std::uint32_t, bool, std::uint32_t) override { return true; }

  // ---- Windows -----------------------------------------------------------------

  Handle CreateWindowEx(std::uint32_t, const char* className, const char* title, std::uint32_t style, int x, int y,
                        int width, int height, Handle, Handle, Handle) override {
    if (className == nullptr) {
      return kNone;
    }
    windowFailure_.clear();
    const std::string key = ClassKey(className);
    const auto classEntry = classes_.find(key);
    if (classEntry == classes_.end()) {
      return kNone;
    }
    const bool video = EnsureVideo();
    if (DisplayGone()) {
      return NoWindowOfLostServer();
    }
    if (!video) {
      windowFailure_ = SDL_GetError();
      return kNone;
    }

    const bool popup = (style & WS_POPUP) != 0;
    const bool fullscreen = popup && fullscreenMode_.has_value();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int clientWidth = std::max(width, 1);
    int clientHeight = std::max(height, 1);
    if (fullscreen) {
      flags |= SDL_WINDOW_FULLSCREEN;
      clientWidth = std::max(fullscreenMode_->w, 1);
      clientHeight = std::max(fullscreenMode_->h, 1);
    } else if (popup) {
      flags |= SDL_WINDOW_BORDERLESS;
    } else if ((style & kWsThickFrame) != 0) {
      flags |= SDL_WINDOW_RESIZABLE;
    }
    const int left = x == kCwUseDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int top = y == kCwUseDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;

    SetGlWindowAttributes();
    // SDL tries a GL context of its own on the X server while it makes the
    // first GL window. A refusal there must not end the process: it is let
    // pass, and the engine's own context then fails in its turn, which the
    // engine reports.
    SDL_Window* sdlWindow = nullptr;
    const bool made = Guarded([&] {
      X11ErrorTrap trap;
      sdlWindow = SDL_CreateWindow(title != nullptr ? title : "", left, top, clientWidth, clientHeight, flags);
      trap.Failed(sdlWindow, nullptr, 0);
      if (sdlWindow != nullptr && fullscreen) {
        SDL_SetWindowDisplayMode(sdlWindow, &*fullscreenMode_);
      }
    });
    if (!made) {
      return NoWindowOfLostServer();
    }
    if (sdlWindow == nullptr) {
      windowFailure_ = SDL_GetError();
      return kNone;
    }

    // The X server going away closes the window instead of ending the process.
    WatchX11Connection(sdlWindow, &displayLost_);

    const Handle handle = SDL_GetWindowID(sdlWindow);
    WindowRecord record;
    record.sdlWindow = sdlWindow;
    record.classKey = key;
    record.windowProc = classEntry->second.windowProc;
    windows_.emplace(handle, record);
    ++classEntry->second.windowCount;
    return handle;
  }

  std::string WindowFailureReason() override { return windowFailure_; }

  bool DestroyWindow(Handle window) override {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
      return false;
    }
    WindowRecord record = found->second;
    windows_.erase(found);
    if (record.deviceContext != kNone) {
      deviceContexts_.erase(record.deviceContext);
    }
    const auto classEntry = classes_.find(record.classKey);
    if (classEntry != classes_.end()) {
      --classEntry->second.windowCount;
    }
    if (focus_ == window) {
      focus_ = kNone;
    }
    // Messages still waiting for the window go with it.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [window](const Message& message) { return message.window == window; }),
                 queue_.end());
    if (!DisplayGone()) {
      Guarded([&] { SDL_DestroyWindow(record.sdlWindow); });
    }
    return true;
  }

  // True when the window was visible before.
  bool ShowWindow(Handle window, int command) override {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (sdlWindow == nullptr) {
      return false;
    }
    const bool wasVisible = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0;
    Guarded([&] { ShowSdlWindow(sdlWindow, command); });
    return wasVisible;
  }

  bool SetForegroundWindow(Handle window) override {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (sdlWindow == nullptr) {
      return false;
    }
    return Guarded([&] { SDL_RaiseWindow(sdlWindow); });
  }

  // The window that had the focus before, or none.
  Handle SetFocus(Handle window) override {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (sdlWindow == nullptr) {
      return kNone;
    }
    // Not every driver can; the request is enough.
    if (!Guarded([&] { SDL_SetWindowInputFocus(sdlWindow); })) {
      return kNone;
    }
    const Handle previous = focus_;
    focus_ = window;
    return previous;
  }

  // ---- Device contexts and pixel formats ---------------------------------------

  Handle GetDC(Handle window) override {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
      return kNone;
    }
    if (found->second.deviceContext == kNone) {
      found->second.deviceContext = NextHandle();
      deviceContexts_.emplace(found->second.deviceContext, window);
    }
    return found->second.deviceContext;
  }

  int ReleaseDC(Handle window, Handle deviceContext) override {
    const auto found = windows_.find(window);
    return found != windows_.end() && deviceContext != kNone && found->second.deviceContext == deviceContext ? 1 : 0;
  }

  int ChoosePixelFormat(Handle deviceContext, const PixelFormatRequest& request) override {
    constexpr std::uint32_t kRequired = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    constexpr std::uint8_t kMostBits = 32;
    if (WindowOfDc(deviceContext) == nullptr || request.size != kPixelFormatRecordSize ||
        (request.flags & kRequired) != kRequired || request.pixelType != PFD_TYPE_RGBA ||
        request.colorBits > kMostBits || request.depthBits > kMostBits) {
      return 0;
    }
    return kOnlyPixelFormat;
  }

  bool SetPixelFormat(Handle deviceContext, int index, const PixelFormatRequest&) override {
    WindowRecord* record = WindowOfDc(deviceContext);
    if (record == nullptr || index != kOnlyPixelFormat || record->pixelFormat != 0) {
      return false;
    }
    record->pixelFormat = index;
    return true;
  }

  // ---- GL contexts -------------------------------------------------------------

  // Like its Windows counterpart, creating a context leaves the current one
  // as it was.
  Handle CreateGlContext(Handle deviceContext) override {
    WindowRecord* record = WindowOfDc(deviceContext);
    if (record == nullptr || record->pixelFormat == 0 || DisplayGone()) {
      return kNone;
    }
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // An X server may refuse the context (an unusable GL driver): that is a
    // context not made, not the end of the process.
    SDL_GLContext context = nullptr;
    char refusal[96] = "";
    bool refused = false;
    const bool finished = Guarded([&] {
      X11ErrorTrap trap(record->sdlWindow);
      context = SDL_GL_CreateContext(record->sdlWindow);
      SDL_GL_MakeCurrent(previousContext != nullptr ? previousWindow : nullptr, previousContext);
      refused = trap.Failed(record->sdlWindow, refusal, sizeof refusal);
    });
    if (!finished) {
      return kNone;  // the context, if made, went with the X server
    }
    if (refused) {
      std::fprintf(stderr, "CorvaneEngine: the X server refused the GL context (%s)\n", refusal);
      std::fflush(stderr);
      if (context != nullptr) {
        Guarded([&] { SDL_GL_DeleteContext(context); });
      }
      return kNone;
    }
    if (context == nullptr) {
      return kNone;
    }
    if (glFinish_ == nullptr) {
      glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    const Handle handle = NextHandle();
    glContexts_.emplace(handle, context);
    return handle;
  }

  // A context of none releases the current context.
  bool MakeCurrent(Handle deviceContext, Handle glContext) override {
    if (glContext == kNone) {
      if (DisplayGone()) {
        return true;  // released when the loss was seen
      }
      bool released = true;
      if (videoReady_ && !Guarded([&] { released = SDL_GL_MakeCurrent(nullptr, nullptr) == 0; })) {
        return true;  // the X server went away meanwhile: nothing of its GL may be called again
      }
      return released;
    }
    const auto context = glContexts_.find(glContext);
    WindowRecord* record = WindowOfDc(deviceContext);
    if (context == glContexts_.end() || record == nullptr || record->pixelFormat == 0 || DisplayGone()) {
      return false;
    }
    bool made = false;
    char refusal[96] = "";
    bool refused = false;
    const bool finished = Guarded([&] {
      X11ErrorTrap trap(record->sdlWindow);
      made = SDL_GL_MakeCurrent(record->sdlWindow, context->second) == 0;
      refused = trap.Failed(record->sdlWindow, refusal, sizeof refusal);
      if (refused) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
      }
    });
    CallAtSystemThreadEnd(&ReleaseGlOfEndingThread, nullptr);
    if (refused && finished) {
      std::fprintf(stderr, "CorvaneEngine: the X server refused to make the GL context current (%s)\n", refusal);
      std::fflush(stderr);
    }
    return finished && made && !refused;
  }

  bool DeleteGlContext(Handle glContext) override {
    const auto found = glContexts_.find(glContext);
    if (found == glContexts_.end()) {
      return false;
    }
    if (!DisplayGone()) {
      SDL_GLContext context = found->second;
      Guarded([&] { SDL_GL_DeleteContext(context); });
    }
    glContexts_.erase(found);
    return true;
  }

  // ---- Display modes and cursor ------------------------------------------------

  std::int32_t ChangeDisplaySettings(const DisplayMode* mode, std::uint32_t flags) override {
    if (mode == nullptr) {
      RestoreDisplayMode();
      return DISP_CHANGE_SUCCESSFUL;
    }
    if (!EnsureVideo() || DisplayGone()) {
      return DISP_CHANGE_FAILED;
    }
    SDL_DisplayMode desktop = {};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      return DISP_CHANGE_FAILED;
    }
    const int wantWidth = (mode->fields & DM_PELSWIDTH) != 0 ? static_cast<int>(mode->pelsWidth) : desktop.w;
    const int wantHeight = (mode->fields & DM_PELSHEIGHT) != 0 ? static_cast<int>(mode->pelsHeight) : desktop.h;
    const std::uint32_t wantBits = (mode->fields & DM_BITSPERPEL) != 0 ? mode->bitsPerPel : 0;

    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode offered = {};
      if (SDL_GetDisplayMode(0, i, &offered) != 0) {
        continue;
      }
      if (offered.w == wantWidth && offered.h == wantHeight && ModeDepth(offered) >= wantBits) {
        if ((flags & kCdsTest) == 0) {
          fullscreenMode_ = offered;
        }
        return DISP_CHANGE_SUCCESSFUL;
      }
    }
    return DISP_CHANGE_BADMODE;
  }

  int ShowCursor(bool show) override {
    cursorCounter_ += show ? 1 : -1;
    ApplyCursor();
    return cursorCounter_;
  }

  // ---- Messages ---------------------------------------------------------------

  std::intptr_t DefWindowProc(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
    const bool altF4 = message == WM_SYSKEYDOWN && wParam == VK_F4;
    const bool closeCommand = message == WM_SYSCOMMAND && (wParam & kSysCommandMask) == SC_CLOSE;
    if ((altF4 || closeCommand) && windows_.count(window) != 0) {
      Post(window, WM_CLOSE, 0, 0);
    }
    return 0;
  }

  void PostQuitMessage(int exitCode) override {
    quitPending_ = true;
    quitCode_ = exitCode;
  }

  bool PeekMessage(Message& message) override {
    DrainSdlEvents();
    if (!queue_.empty()) {
      message = queue_.front();
      queue_.pop_front();
      return true;
    }
    if (quitPending_) {
      quitPending_ = false;
      message = Message{};
      message.message = WM_QUIT;
      message.wParam = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(quitCode_));
      message.time = GetTickCount();
      return true;
    }
    return false;
  }

  // No character messages are made; key messages report true.
  bool TranslateMessage(const Message& message) override {
    return message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_SYSKEYDOWN ||
           message.message == WM_SYSKEYUP;
  }

  std::intptr_t DispatchMessage(const Message& message) override {
    const auto found = windows_.find(message.window);
    if (message.window == kNone || found == windows_.end()) {
      return 0;
    }
    const WindowProc procedure = found->second.windowProc;
    if (procedure == nullptr) {
      return DefWindowProc(message.window, message.message, message.wParam, message.lParam);
    }
    return procedure(message.window, message.message, message.wParam, message.lParam);
  }

  // An offscreen window has no screen to present to: its swap neither
  // flushes nor waits, so the GL would keep every frame's commands queued
  // and the process would grow by each frame's drawing, without end.
  // Presenting one therefore waits until the GL has finished the frame, as a
  // display's swap holds a caller back that draws faster than it shows.
  bool SwapBuffers(Handle deviceContext) override {
    WindowRecord* record = WindowOfDc(deviceContext);
    if (record == nullptr || record->pixelFormat == 0 || DisplayGone()) {
      return false;
    }
    if (offscreenVideo_ && SDL_GL_GetCurrentWindow() == record->sdlWindow && glFinish_ != nullptr) {
      glFinish_();
    }
    Guarded([&] { SDL_GL_SwapWindow(record->sdlWindow); });
    // The swap waits for the X server's answer, so it is often the call that
    // finds the server gone: the next frame's drawing must not reach the GL.
    return !DisplayGone();
  }

  // The loss of the X server is found by the first request that gets no
  // answer: the swap's, the event polling's, or else the GL's own when the
  // frame's drawing starts, which then draws with a window size it never got
  // (the X library leaves it unset). A server that has stopped answering
  // keeps its connection open for a while, so nothing short of a request
  // finds it: one round trip here, before the drawing, takes that place, and
  // the GL context is released when it fails.
  void BeginDrawing() override {
    if (DisplayGone() || windows_.empty() || offscreenVideo_) {
      return;
    }
    SDL_Window* sdlWindow = windows_.begin()->second.sdlWindow;
    Guarded([&] { SyncX11(sdlWindow); });
    DisplayGone();
  }

  bool DisplayLost() override { return DisplayGone(); }

  std::uint32_t GetTickCount() override {
    timespec now = {};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
      clock_gettime(CLOCK_MONOTONIC, &now);
    }
    const auto milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
  }

  std::uint64_t CurrentThreadId() override { return static_cast<std::uint64_t>(gettid()); }
  Handle WatchCurrentThread() override { return WatchCurrentSystemThread(); }
  bool HasThreadEnded(Handle watch) override { return HasSystemThreadEnded(watch); }
  void CloseThreadWatch(Handle watch) override { CloseSystemThreadWatch(watch); }
  void Sleep(std::uint32_t milliseconds) override { SleepSystemThread(milliseconds); }

 private:
  static Uint32 BoxIconFlags(std::uint32_t type) {
    switch (type & 0xF0u) {
      case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
      case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
      case MB_ICONINFORMATION:
      case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION;
      default: return 0;
    }
  }

  static void ShowSdlWindow(SDL_Window* sdlWindow, int command) {
    switch (command) {
      case SW_HIDE: SDL_HideWindow(sdlWindow); break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
      case SW_FORCEMINIMIZE:
        SDL_ShowWindow(sdlWindow);
        SDL_MinimizeWindow(sdlWindow);
        break;
      case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(sdlWindow);
        SDL_MaximizeWindow(sdlWindow);
        break;
      case SW_RESTORE:
        SDL_ShowWindow(sdlWindow);
        SDL_RestoreWindow(sdlWindow);
        break;
      default: SDL_ShowWindow(sdlWindow); break;
    }
  }

  // Whether boxes can be shown on the display named in the environment.
  // Decided once: by the video driver when video has started, else by
  // opening an X connection (a Wayland display is taken as usable).
  bool DisplayUsable() {
    if (DisplayGone()) {
      return false;
    }
    if (videoReady_) {
      return !offscreenVideo_;
    }
    if (!displayProbed_) {
      displayProbed_ = true;
      displayOpens_ = EnvironmentSet("WAYLAND_DISPLAY") || HoldX11Display(std::getenv("DISPLAY"));
    }
    return displayOpens_;
  }

  bool EnsureVideo() {
    if (videoReady_) {
      return true;
    }
    // X11 alone when only DISPLAY is set, so that SDL does not go on to
    // other drivers (Wayland, the console's KMS) when the X server cannot be
    // reached; offscreen when there is no display at all; SDL's own order
    // with a Wayland display. SDL_VIDEODRIVER in the environment still wins.
    const bool wayland = EnvironmentSet("WAYLAND_DISPLAY");
    const char* display = wayland                     ? std::getenv("WAYLAND_DISPLAY")
                          : EnvironmentSet("DISPLAY") ? std::getenv("DISPLAY")
                                                      : nullptr;
    if (display == nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!wayland) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // Ctrl+C and SIGTERM keep their usual effect on the host process.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int started = -1;
    if (!Guarded([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO); })) {
      // The X server went away while SDL's video started: it is never
      // started again, and nothing of it is called from now on.
      videoReady_ = true;
      return false;
    }
    if (started != 0) {
      if (display == nullptr) {
        return false;
      }
      // A display is named but cannot be used: say so once, then draw
      // offscreen as without a display.
      std::fprintf(stderr,
                   "CorvaneEngine: cannot open the display %s (%s); drawing offscreen (to draw offscreen on purpose, "
                   "unset DISPLAY and WAYLAND_DISPLAY)\n",
                   display, SDL_GetError());
      std::fflush(stderr);
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
      const bool offscreen = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      if (!offscreen) {
        return false;
      }
    }
    videoReady_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreenVideo_ = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    if (!offscreenVideo_) {
      ReleaseHeldX11Display();  // SDL's own connection keeps the server from resetting now
    }
    SDL_StopTextInput();
    ApplyCursor();
    return true;
  }

  static void SetGlWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  }

  void ApplyCursor() {
    if (videoReady_ && !DisplayGone()) {
      Guarded([&] { SDL_ShowCursor(cursorCounter_ >= 0 ? SDL_ENABLE : SDL_DISABLE); });
    }
  }

  void RestoreDisplayMode() {
    fullscreenMode_.reset();
    if (DisplayGone()) {
      return;
    }
    for (auto& entry : windows_) {
      SDL_Window* sdlWindow = entry.second.sdlWindow;
      if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0 &&
          !Guarded([&] { SDL_SetWindowFullscreen(sdlWindow, 0); })) {
        return;
      }
    }
  }

  void Post(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    Message record;
    record.window = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = GetTickCount();
    queue_.push_back(record);
  }

  void DrainSdlEvents() {
    if (!videoReady_) {
      return;
    }
    if (DisplayGone()) {
      // Every window of the lost display is closed as its close button
      // would; its events are gone with it.
      if (!lossAnnounced_) {
        lossAnnounced_ = true;
        for (const auto& entry : windows_) {
          Post(entry.first, WM_CLOSE, 0, 0);
        }
      }
      return;
    }
    SDL_Event event;
    while (!DisplayGone() && PollSdlEvent(event)) {
      if (event.type == SDL_WINDOWEVENT) {
        TranslateWindowEvent(event.window);
      } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        TranslateKeyEvent(event.key);
      }
      // Everything else, SDL_QUIT included (the window's close arrives as
      // WM_CLOSE), is dropped.
    }
    if (DisplayGone()) {
      DrainSdlEvents();  // found gone while polling
    }
  }

  // One of SDL's events; false when none waits or the X server was lost
  // while SDL read them.
  bool PollSdlEvent(SDL_Event& event) {
    bool polled = false;
    return Guarded([&] { polled = SDL_PollEvent(&event) != 0; }) && polled;
  }

  void TranslateWindowEvent(const SDL_WindowEvent& event) {
    const Handle window = event.windowID;
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
      return;
    }
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE: Post(window, WM_CLOSE, 0, 0); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        Post(window, WM_SIZE, kSizeRestored, SizeParam(event.data1, event.data2));
        break;
      case SDL_WINDOWEVENT_MINIMIZED: Post(window, WM_SIZE, kSizeMinimized, 0); break;
      case SDL_WINDOWEVENT_RESTORED: {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(found->second.sdlWindow, &width, &height);
        Post(window, WM_SIZE, kSizeRestored, SizeParam(width, height));
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED: focus_ = window; break;
      default: break;
    }
  }

  void TranslateKeyEvent(const SDL_KeyboardEvent& event) {
    Handle window = event.windowID;
    if (window == 0) {
      // SDL tags a key with no window until it has seen the focus arrive
      // (an X server without a window manager may never say so): the key
      // goes to the window that had the focus last, else the newest one.
      window = KeyboardWindow();
    }
    if (windows_.count(window) == 0) {
      return;
    }
    const auto key =
        KeyMessageFromSdl(event.keysym.sym, event.keysym.mod, event.type == SDL_KEYDOWN, event.repeat != 0);
    if (key) {
      Post(window, key->message, key->virtualKey, key->lParam);
    }
  }

  Handle KeyboardWindow() const {
    if (focus_ != kNone && windows_.count(focus_) != 0) {
      return focus_;
    }
    return windows_.empty() ? kNone : windows_.rbegin()->first;
  }

  // None once the display is gone: nothing may reach its windows any more.
  SDL_Window* SdlWindowOf(Handle window) {
    if (DisplayGone()) {
      return nullptr;
    }
    const auto found = windows_.find(window);
    return found != windows_.end() ? found->second.sdlWindow : nullptr;
  }

  WindowRecord* WindowOfDc(Handle deviceContext) {
    const auto dc = deviceContexts_.find(deviceContext);
    if (dc == deviceContexts_.end()) {
      return nullptr;
    }
    const auto window = windows_.find(dc->second);
    return window != windows_.end() ? &window->second : nullptr;
  }

  Handle NextHandle() { return nextHandle_++; }

  std::uint16_t NextAtom() {
    const std::uint16_t atom = nextAtom_;
    nextAtom_ = nextAtom_ == 0xFFFF ? kFirstClassAtom : static_cast<std::uint16_t>(nextAtom_ + 1);
    return atom;
  }

  // A context current on a thread that has ended stays current there for
  // good: GL and EGL put off destroying a context (and its driver's threads)
  // until no thread has it current, so the new owner could not free what an
  // ended one left. The thread that made it current lets it go as it ends
  // (if the backend still lives: a destroyed one has deleted its contexts).
  static void ReleaseGlOfEndingThread(void*) {
    SdlPlatform* platform = livePlatform_.load();
    if (platform != nullptr && !platform->DisplayGone() && SDL_GL_GetCurrentContext() != nullptr) {
      SDL_GL_MakeCurrent(nullptr, nullptr);
    }
  }
  static inline std::atomic<SdlPlatform*> livePlatform_{nullptr};

  // Runs a call into SDL's video or the GL through the loss of the X server
  // (see RunThroughX11Loss); false when the server was lost inside it. The
  // call was then left halfway, with the GL's own locks perhaps held: the GL
  // context it may have left current is given up without the GL driver
  // (AbandonCurrentGl), and nothing of SDL's video or the GL is called again.
  template <class Step>
  bool Guarded(Step&& step) {
    if (RunThroughX11Loss(&displayLost_, step)) {
      return true;
    }
    AbandonCurrentGl();
    glReleased_ = true;
    return false;
  }

  Handle NoWindowOfLostServer() {
    std::fprintf(stderr, "CorvaneEngine: no window can be made: the X server is gone\n");
    std::fflush(stderr);
    return kNone;
  }

  // True once the X server of SDL's video is gone. The first time it is
  // asked after the loss, the GL context current on the thread is released
  // (its GL calls would draw into a buffer of a garbage size); the X library
  // answers that release at once without the server.
  bool DisplayGone() {
    if (!displayLost_) {
      return false;
    }
    if (!glReleased_) {
      glReleased_ = true;
      if (SDL_GL_GetCurrentContext() != nullptr) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
      }
    }
    return true;
  }

  bool videoReady_ = false;
  bool glReleased_ = false;            // the GL context was released after the loss
  std::string windowFailure_;          // SDL's reason for the last window it could not make
  volatile bool displayLost_ = false;  // the X connection is gone (set by the X library's handler)
  bool lossAnnounced_ = false;         // its windows have been told to close
  bool displayProbed_ = false;         // DisplayUsable has tried the display without video
  bool displayOpens_ = false;          // and it opened
  bool offscreenVideo_ = false;        // SDL's offscreen driver: no screen behind the windows
  void (*glFinish_)() = nullptr;       // the GL's glFinish, found with the first GL context
  bool unknownAnswerSaid_ = false;
  std::map<std::string, ClassRecord> classes_;
  std::map<Handle, WindowRecord> windows_;
  std::map<Handle, Handle> deviceContexts_;  // device context -> window
  std::map<Handle, SDL_GLContext> glContexts_;
  std::deque<Message> queue_;
  std::optional<SDL_DisplayMode> fullscreenMode_;
  Handle focus_ = kNone;
  Handle nextHandle_ = kFirstObjectHandle;
  std::uint16_t nextAtom_ = kFirstClassAtom;
  int cursorCounter_ = 0;
  bool quitPending_ = false;
  int quitCode_ = 0;
};

}  // namespace

Platform* CreateSdlPlatform() { return new SdlPlatform(); }

}  // namespace corvane::platform
