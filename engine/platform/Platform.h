// The platform services the engine relies on: windows and their classes,
// device and GL contexts, message boxes, display modes, the cursor, the
// thread's message queue and the tick count. The engine talks to the window
// system only through this contract. Implementations: the SDL2 backend
// (PlatformSdl.cpp), the Win32 backend (PlatformWin32.cpp) and the scripted
// double used by the tests.
//
// Why the contract speaks Win32: the engine's window procedure, frame cycle
// and teardown are a fixed sequence of Win32 steps (register the class,
// create the window, get its device context, choose and set the pixel
// format, create and bind the GL context, peek one message a frame, ...),
// each with its own failure box. The Win32 backend passes every call through
// unchanged; the SDL backend maps each step onto SDL (its head says how), so
// the steps, their order and their failures are the same on both systems and
// the tests' scripted double can fail any one of them.
//
// Handles are opaque non-zero numbers; 0 means "none". Message numbers, key
// codes, styles and results use the classic Windows values, so the engine's
// window procedure and frame cycle read the same on every backend.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::platform {

using Handle = std::uintptr_t;
constexpr Handle kNone = 0;

// ---- Messages ---------------------------------------------------------------
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;

constexpr std::uintptr_t SC_CLOSE = 0xF060;
constexpr std::uintptr_t SC_SCREENSAVE = 0xF140;
constexpr std::uintptr_t SC_MONITORPOWER = 0xF170;

// ---- Virtual-key codes --------------------------------------------------------
constexpr std::uintptr_t VK_BACK = 0x08;
constexpr std::uintptr_t VK_TAB = 0x09;
constexpr std::uintptr_t VK_RETURN = 0x0D;
constexpr std::uintptr_t VK_SHIFT = 0x10;
constexpr std::uintptr_t VK_CONTROL = 0x11;
constexpr std::uintptr_t VK_MENU = 0x12;  // Alt
constexpr std::uintptr_t VK_ESCAPE = 0x1B;
constexpr std::uintptr_t VK_SPACE = 0x20;
constexpr std::uintptr_t VK_LEFT = 0x25;
constexpr std::uintptr_t VK_UP = 0x26;
constexpr std::uintptr_t VK_RIGHT = 0x27;
constexpr std::uintptr_t VK_DOWN = 0x28;
constexpr std::uintptr_t VK_F1 = 0x70;  // 112; F2..F12 follow
constexpr std::uintptr_t VK_F4 = 0x73;
constexpr std::uintptr_t VK_F10 = 0x79;
// Letters are 'A'..'Z' (0x41..0x5A), digits '0'..'9' (0x30..0x39).

// ---- Message boxes ---------------------------------------------------------------
constexpr std::uint32_t MB_OK = 0x00000000;
constexpr std::uint32_t MB_YESNO = 0x00000004;
constexpr std::uint32_t MB_ICONSTOP = 0x00000010;  // also MB_ICONERROR
constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr std::uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr std::uint32_t MB_BUTTON_MASK = 0x0000000F;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- Window classes and styles -----------------------------------------------------
constexpr std::uint32_t CS_VREDRAW = 0x0001;
constexpr std::uint32_t CS_HREDRAW = 0x0002;
constexpr std::uint32_t CS_OWNDC = 0x0020;
constexpr int IDI_WINLOGO = 32517;
constexpr int IDC_ARROW = 32512;

constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000u;
constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;
constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100u;
constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;
constexpr int SW_SHOW = 5;

// ---- Display modes ----------------------------------------------------------------
constexpr std::uint32_t DM_BITSPERPEL = 0x00040000u;
constexpr std::uint32_t DM_PELSWIDTH = 0x00080000u;
constexpr std::uint32_t DM_PELSHEIGHT = 0x00100000u;
constexpr std::uint32_t CDS_FULLSCREEN = 0x00000004u;
constexpr std::int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr std::int32_t DISP_CHANGE_FAILED = -1;
constexpr std::int32_t DISP_CHANGE_BADMODE = -2;

// ---- Pixel formats -------------------------------------------------------------------
constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x00000001u;
constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x00000004u;
constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x00000020u;
constexpr std::uint8_t PFD_TYPE_RGBA = 0;
constexpr std::uint8_t PFD_MAIN_PLANE = 0;

using WindowProc = std::intptr_t (*)(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

struct Message {
  Handle window = kNone;  // kNone for thread messages such as WM_QUIT
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::uint32_t time = 0;
};

struct WindowClass {
  std::uint32_t style = 0;
  WindowProc windowProc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  Handle instance = kNone;
  Handle icon = kNone;
  Handle cursor = kNone;
  Handle background = kNone;
  const char* menuName = nullptr;
  const char* className = nullptr;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The pixel-format request, field for field in the classic record's order.
struct PixelFormatRequest {
  std::uint16_t size = 0;
  std::uint16_t version = 0;
  std::uint32_t flags = 0;
  std::uint8_t pixelType = 0;
  std::uint8_t colorBits = 0;
  std::uint8_t redBits = 0, redShift = 0, greenBits = 0, greenShift = 0, blueBits = 0, blueShift = 0;
  std::uint8_t alphaBits = 0, alphaShift = 0;
  std::uint8_t accumBits = 0, accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0, accumAlphaBits = 0;
  std::uint8_t depthBits = 0;
  std::uint8_t stencilBits = 0;
  std::uint8_t auxBuffers = 0;
  std::uint8_t layerType = 0;
  std::uint8_t reserved = 0;
  std::uint32_t layerMask = 0, visibleMask = 0, damageMask = 0;
};

// The fields of a display-mode record that the engine fills; everything else
// of the classic record is zero.
struct DisplayMode {
  std::uint16_t size = 0;  // 156, the size of the classic record
  std::uint32_t fields = 0;
  std::uint32_t bitsPerPel = 0;
  std::uint32_t pelsWidth = 0;
  std::uint32_t pelsHeight = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Modal box with no owner; answers IDOK, IDYES or IDNO.
  virtual int MessageBox(Handle owner, const char* text, const char* caption, std::uint32_t type) = 0;

  virtual Handle GetModuleHandle() = 0;
  virtual Handle LoadIcon(int id) = 0;
  virtual Handle LoadCursor(int id) = 0;

  // Non-zero atom on success; 0 when the name is still registered.
  virtual std::uint16_t RegisterClass(const WindowClass& windowClass) = 0;
  virtual bool UnregisterClass(const char* className, Handle instance) = 0;

  // Grows a client rectangle to the outer rectangle of a window of that style.
  virtual bool AdjustWindowRectEx(Rect& rect, std::uint32_t style, bool menu, std::uint32_t exStyle) = 0;

  virtual Handle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                                int x, int y, int width, int height, Handle parent, Handle menu, Handle instance) = 0;
  // Why the last CreateWindowEx made no window, in the system's own words;
  // empty when the system gave no reason (or said it already).
  virtual std::string WindowFailureReason() { return {}; }
  virtual bool DestroyWindow(Handle window) = 0;
  virtual bool ShowWindow(Handle window, int command) = 0;
  virtual bool SetForegroundWindow(Handle window) = 0;
  virtual Handle SetFocus(Handle window) = 0;

  virtual Handle GetDC(Handle window) = 0;
  virtual int ReleaseDC(Handle window, Handle deviceContext) = 0;

  // Index of 1 or more, or 0 when no format fits the request.
  virtual int ChoosePixelFormat(Handle deviceContext, const PixelFormatRequest& request) = 0;
  virtual bool SetPixelFormat(Handle deviceContext, int index, const PixelFormatRequest& request) = 0;

  virtual Handle CreateGlContext(Handle deviceContext) = 0;
  virtual bool MakeCurrent(Handle deviceContext, Handle glContext) = 0;
  virtual bool DeleteGlContext(Handle glContext) = 0;

  // DISP_CHANGE_SUCCESSFUL when set; a null mode returns to the stored mode.
  virtual std::int32_t ChangeDisplaySettings(const DisplayMode* mode, std::uint32_t flags) = 0;
  // Moves the cursor's display counter by one; returns the new counter.
  virtual int ShowCursor(bool show) = 0;

  virtual std::intptr_t DefWindowProc(Handle window, std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;

  // Removes at most one waiting message of any window of the thread, without
  // waiting; WM_QUIT only when nothing else waits.
  virtual bool PeekMessage(Message& message) = 0;
  virtual bool TranslateMessage(const Message& message) = 0;
  virtual std::intptr_t DispatchMessage(const Message& message) = 0;

  virtual bool SwapBuffers(Handle deviceContext) = 0;

  // Called before each frame's drawing. A backend whose display has gone
  // away since it last looked releases the GL context here, so that the
  // drawing that follows does nothing (rather than meet the loss halfway).
  virtual void BeginDrawing() {}

  // True once the display of the backend's windows has gone away. The GL
  // context has then been released (its calls do nothing), or was left
  // where the loss found it: either way no GL call may follow, since the
  // first one after the loss would draw into a buffer of whatever size the
  // lost server did not say. Asked before every GL call that follows a call
  // which may have met the loss.
  virtual bool DisplayLost() { return false; }

  // Milliseconds since system start; wraps at 2^32.
  virtual std::uint32_t GetTickCount() = 0;

  // The calling thread's number as the system shows it (debuggers, process
  // listings, Python's threading.get_native_id()). Any thread may call it.
  virtual std::uint64_t CurrentThreadId() = 0;

  // A watch on the calling thread: tells from any thread whether it has
  // ended, and keeps its number from going to a new thread while it is
  // open. Non-zero; closed with CloseThreadWatch.
  virtual Handle WatchCurrentThread() = 0;
  // True once the watched thread has ended (returned from its start
  // routine or exited), or when it belongs to another process (a forked
  // child looking at its parent's threads).
  virtual bool HasThreadEnded(Handle watch) = 0;
  virtual void CloseThreadWatch(Handle watch) = 0;
  // The calling thread does nothing for about this many milliseconds.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// Makes the SDL2 backend.
Platform* CreateSdlPlatform();
// Makes the Win32 backend (Windows builds only).
Platform* CreateWin32Platform();

// Makes the backend this build of the engine runs on. Exactly one definition
// is linked: the library links its backend's (SdlBuildPlatform.cpp), the
// test programs link the scripted double's. The engine calls it once, on
// first use, and keeps the backend for the life of the process.
Platform* CreateBuildPlatform();

}  // namespace corvane::platform
