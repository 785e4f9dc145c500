// The Win32 backend of the platform contract: every operation is the Win32,
// GDI or WGL call of the same name, with the handles passed through as
// numbers.
//
// Window procedures: the contract's procedures take plain numbers, so every
// class registered here gets one bridging procedure, which finds the
// contract procedure of the window's class by the class atom and calls it.
// No extra class or window bytes are used.
//
// Message boxes: with CORVANE_DIALOG_ANSWER=yes|no in the environment a box
// is not shown; it is written to standard error as one "CAPTION: TEXT" line
// and answered as the variable says (OK for a box without Yes and No). Any
// other value is named once on standard error, and the boxes are shown.
//
// Only the Win32 backend sees windows.h (platform/WindowsHeader.h). The contract is
// included first: windows.h defines its message and key names as macros.
#include "platform/DialogAnswer.h"
#include "platform/Platform.h"
#include "platform/ThreadWatch.h"

#include "platform/WindowsHeader.h"

#include <map>
#include <string>

namespace corvane::platform {
namespace {

template <typename To>
To As(Handle handle) {
  return reinterpret_cast<To>(handle);
}

template <typename From>
Handle AsHandle(From value) {
  return reinterpret_cast<Handle>(value);
}

// The contract procedure of each class registered through this backend, by
// class atom. Filled before any window of the class exists.
std::map<ATOM, WindowProc>& ClassProcedures() {
  static std::map<ATOM, WindowProc> procedures;
  return procedures;
}

LRESULT CALLBACK BridgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto atom = static_cast<ATOM>(GetClassWord(window, GCW_ATOM));
  const auto& procedures = ClassProcedures();
  const auto found = procedures.find(atom);
  if (found == procedures.end() || found->second == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return static_cast<LRESULT>(found->second(AsHandle(window), static_cast<std::uint32_t>(message),
                                            static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam)));
}

PIXELFORMATDESCRIPTOR ToDescriptor(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR descriptor{};
  descriptor.nSize = request.size;
  descriptor.nVersion = request.version;
  descriptor.dwFlags = request.flags;
  descriptor.iPixelType = request.pixelType;
  descriptor.cColorBits = request.colorBits;
  descriptor.cRedBits = request.redBits;
  descriptor.cRedShift = request.redShift;
  descriptor.cGreenBits = request.greenBits;
  descriptor.cGreenShift = request.greenShift;
  descriptor.cBlueBits = request.blueBits;
  descriptor.cBlueShift = request.blueShift;
  descriptor.cAlphaBits = request.alphaBits;
  descriptor.cAlphaShift = request.alphaShift;
  descriptor.cAccumBits = request.accumBits;
  descriptor.cAccumRedBits = request.accumRedBits;
  descriptor.cAccumGreenBits = request.accumGreenBits;
  descriptor.cAccumBlueBits = request.accumBlueBits;
  descriptor.cAccumAlphaBits = request.accumAlphaBits;
  descriptor.cDepthBits = request.depthBits;
  descriptor.cStencilBits = request.stencilBits;
  descriptor.cAuxBuffers = request.auxBuffers;
  descriptor.iLayerType = request.layerType;
  descriptor.bReserved = request.reserved;
  descriptor.dwLayerMask = request.layerMask;
  descriptor.dwVisibleMask = request.visibleMask;
  descriptor.dwDamageMask = request.damageMask;
  return descriptor;
}

// CORVANE_DIALOG_ANSWER's whole value, kept in `value`; null when it is not
// set.
const char* DialogAnswerValue(std::string& value) {
  const DWORD needed = GetEnvironmentVariableA(kDialogAnswerVariable, nullptr, 0);
  if (needed == 0) {
    return nullptr;
  }
  value.assign(needed, '\0');
  const DWORD length = GetEnvironmentVariableA(kDialogAnswerVariable, value.data(), needed);
  if (length >= needed) {
    return nullptr;  // changed in between
  }
  value.resize(length);
  return value.c_str();
}

MSG ToMsg(const Message& message) {
  MSG msg{};
  msg.hwnd = As<HWND>(message.window);
  msg.message = message.message;
  msg.wParam = static_cast<WPARAM>(message.wParam);
  msg.lParam = static_cast<LPARAM>(message.lParam);
  msg.time = message.time;
  return msg;
}

class Win32Platform final : public Platform {
 public:
  int MessageBox(Handle owner, const char* text, const char* caption, std::uint32_t type) override {
    std::string value;
    const int answer = AnswerFromVariable(DialogAnswerValue(value), caption != nullptr ? caption : "Error",
                                          text != nullptr ? text : "", type, unknownAnswerSaid_);
    if (answer != 0) {
      return answer;
    }
    return MessageBoxA(As<HWND>(owner), text, caption, type);
  }

  Handle GetModuleHandle() override { return AsHandle(GetModuleHandleA(nullptr)); }
  Handle LoadIcon(int id) override { return AsHandle(LoadIconA(nullptr, MAKEINTRESOURCEA(id))); }
  Handle LoadCursor(int id) override { return AsHandle(LoadCursorA(nullptr, MAKEINTRESOURCEA(id))); }

  std::uint16_t RegisterClass(const WindowClass& windowClass) override {
    WNDCLASSA record{};
    record.style = windowClass.style;
    record.lpfnWndProc = &BridgeProc;
    record.cbClsExtra = windowClass.classExtra;
    record.cbWndExtra = windowClass.windowExtra;
    record.hInstance = As<HINSTANCE>(windowClass.instance);
    record.hIcon = As<HICON>(windowClass.icon);
    record.hCursor = As<HCURSOR>(windowClass.cursor);
    record.hbrBackground = As<HBRUSH>(windowClass.background);
    record.lpszMenuName = windowClass.menuName;
    record.lpszClassName = windowClass.className;
    const ATOM atom = RegisterClassA(&record);
    if (atom != 0) {
      ClassProcedures()[atom] = windowClass.windowProc;
    }
    return atom;
  }

  bool UnregisterClass(const char* className, Handle instance) override {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    // GetClassInfoExA answers with the class atom.
    const auto atom =
        static_cast<ATOM>(className != nullptr ? GetClassInfoExA(As<HINSTANCE>(instance), className, &info) : 0);
    if (UnregisterClassA(className, As<HINSTANCE>(instance)) == FALSE) {
      return false;
    }
    ClassProcedures().erase(atom);
    return true;
  }

  bool AdjustWindowRectEx(Rect& rect, std::uint32_t style, bool menu, std::uint32_t exStyle) override {
    RECT grown{rect.left, rect.top, rect.right, rect.bottom};
    if (::AdjustWindowRectEx(&grown, style, menu ? TRUE : FALSE, exStyle) == FALSE) {
      return false;
    }
    rect.left = grown.left;
    rect.top = grown.top;
    rect.right = grown.right;
    rect.bottom = grown.bottom;
    return true;
  }

  Handle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style, int x,
                        int y, int width, int height, Handle parent, Handle menu, Handle instance) override {
    return AsHandle(CreateWindowExA(exStyle, className, title, style, x, y, width, height, As<HWND>(parent),
                                    As<HMENU>(menu), As<HINSTANCE>(instance), nullptr));
  }

  bool DestroyWindow(Handle window) override { return ::DestroyWindow(As<HWND>(window)) != FALSE; }
  bool ShowWindow(Handle window, int command) override { return ::ShowWindow(As<HWND>(window), command) != FALSE; }
  bool SetForegroundWindow(Handle window) override { return ::SetForegroundWindow(As<HWND>(window)) != FALSE; }
  Handle SetFocus(Handle window) override { return AsHandle(::SetFocus(As<HWND>(window))); }

  Handle GetDC(Handle window) override { return AsHandle(::GetDC(As<HWND>(window))); }
  int ReleaseDC(Handle window, Handle deviceContext) override {
    return ::ReleaseDC(As<HWND>(window), As<HDC>(deviceContext));
  }

  int ChoosePixelFormat(Handle deviceContext, const PixelFormatRequest& request) override {
    const PIXELFORMATDESCRIPTOR descriptor = ToDescriptor(request);
    return ::ChoosePixelFormat(As<HDC>(deviceContext), &descriptor);
  }

  bool SetPixelFormat(Handle deviceContext, int index, const PixelFormatRequest& request) override {
    const PIXELFORMATDESCRIPTOR descriptor = ToDescriptor(request);
    return ::SetPixelFormat(As<HDC>(deviceContext), index, &descriptor) != FALSE;
  }

  Handle CreateGlContext(Handle deviceContext) override { return AsHandle(wglCreateContext(As<HDC>(deviceContext))); }
  bool MakeCurrent(Handle deviceContext, Handle glContext) override {
    return wglMakeCurrent(As<HDC>(deviceContext), As<HGLRC>(glContext)) != FALSE;
  }
  bool DeleteGlContext(Handle glContext) override { return wglDeleteContext(As<HGLRC>(glContext)) != FALSE; }

  std::int32_t ChangeDisplaySettings(const DisplayMode* mode, std::uint32_t flags) override {
    if (mode == nullptr) {
      return ChangeDisplaySettingsA(nullptr, flags);
    }
    DEVMODEA record{};
    record.dmSize = static_cast<WORD>(sizeof record);
    record.dmFields = mode->fields;
    record.dmBitsPerPel = mode->bitsPerPel;
    record.dmPelsWidth = mode->pelsWidth;
    record.dmPelsHeight = mode->pelsHeight;
    return ChangeDisplaySettingsA(&record, flags);
  }

  int ShowCursor(bool show) override { return ::ShowCursor(show ? TRUE : FALSE); }

  std::intptr_t DefWindowProc(Handle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
    return DefWindowProcA(As<HWND>(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  }

  void PostQuitMessage(int exitCode) override { ::PostQuitMessage(exitCode); }

  bool PeekMessage(Message& message) override {
    MSG msg{};
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == FALSE) {
      return false;
    }
    message.window = AsHandle(msg.hwnd);
    message.message = msg.message;
    message.wParam = static_cast<std::uintptr_t>(msg.wParam);
    message.lParam = static_cast<std::intptr_t>(msg.lParam);
    message.time = msg.time;
    lastPeeked_ = msg;
    return true;
  }

  // The record goes back to Win32 with the cursor position it was taken
  // with when it is the message PeekMessage just handed out.
  bool TranslateMessage(const Message& message) override {
    const MSG msg = Rebuilt(message);
    return ::TranslateMessage(&msg) != FALSE;
  }

  std::intptr_t DispatchMessage(const Message& message) override {
    const MSG msg = Rebuilt(message);
    return DispatchMessageA(&msg);
  }

  bool SwapBuffers(Handle deviceContext) override { return ::SwapBuffers(As<HDC>(deviceContext)) != FALSE; }

  std::uint32_t GetTickCount() override { return ::GetTickCount(); }

  std::uint64_t CurrentThreadId() override { return ::GetCurrentThreadId(); }

  Handle WatchCurrentThread() override { return WatchCurrentSystemThread(); }
  bool HasThreadEnded(Handle watch) override { return HasSystemThreadEnded(watch); }
  void CloseThreadWatch(Handle watch) override { CloseSystemThreadWatch(watch); }
  void Sleep(std::uint32_t milliseconds) override { SleepSystemThread(milliseconds); }

 private:
  MSG Rebuilt(const Message& message) const {
    MSG msg = ToMsg(message);
    if (msg.hwnd == lastPeeked_.hwnd && msg.message == lastPeeked_.message && msg.wParam == lastPeeked_.wParam &&
        msg.lParam == lastPeeked_.lParam && msg.time == lastPeeked_.time) {
      msg.pt = lastPeeked_.pt;
    }
    return msg;
  }

  MSG lastPeeked_{};
  bool unknownAnswerSaid_ = false;
};

}  // namespace

Platform* CreateWin32Platform() { return new Win32Platform(); }

}  // namespace corvane::platform
