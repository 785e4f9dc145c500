// The test double of the platform layer: it keeps a small model of classes,
// windows, device and GL contexts and the message queue, records every call
// as one line, answers message boxes from a script and fails the operations
// it is told to fail.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace corvane::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  std::uint32_t type = 0;
};

class ScriptedPlatform : public platform::Platform {
 public:
  // ---- Script ------------------------------------------------------------
  // Operations named here fail (by their contract name, e.g. "GetDC",
  // "ChangeDisplaySettings", "UnregisterClass").
  std::set<std::string> failing;
  // Answers for Yes/No boxes, taken in order; IDNO once empty. OK boxes
  // always answer IDOK.
  std::deque<int> answers;
  std::uint32_t ticks = 0;
  // When set, message boxes are also written "CAPTION: TEXT" to standard
  // error (for death tests, whose double dies with the child).
  bool echoBoxesToStderr = false;
  // What WindowFailureReason says (the system's reason for a failed
  // CreateWindowEx).
  std::string windowFailureReason;

  // ---- Record --------------------------------------------------------------
  std::vector<std::string> calls;
  std::vector<ShownBox> boxes;
  int cursorCounter = 0;
  int swaps = 0;

  // ---- Model ---------------------------------------------------------------
  std::map<std::string, platform::WindowClass> classes;
  std::set<platform::Handle> windows;
  std::map<platform::Handle, std::string> titles;
  std::map<platform::Handle, platform::Handle> dcWindow;  // device context -> window
  std::set<platform::Handle> contexts;
  platform::Handle currentContext = platform::kNone;
  std::deque<platform::Message> queue;
  bool quitPosted = false;
  int quitCode = 0;
  bool displayModeChanged = false;

  // Puts a message for a window on the queue.
  void Post(platform::Handle window, std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  // The captions of every box shown so far, in order.
  std::vector<std::string> BoxCaptions() const;
  std::vector<std::string> BoxTexts() const;
  // The last window created that still exists (kNone if none).
  platform::Handle LiveWindow() const;
  bool Called(const std::string& prefix) const;

  int MessageBox(platform::Handle owner, const char* text, const char* caption, std::uint32_t type) override;
  platform::Handle GetModuleHandle() override;
  platform::Handle LoadIcon(int id) override;
  platform::Handle LoadCursor(int id) override;
  std::uint16_t RegisterClass(const platform::WindowClass& windowClass) override;
  bool UnregisterClass(const char* className, platform::Handle instance) override;
  bool AdjustWindowRectEx(platform::Rect& rect, std::uint32_t style, bool menu, std::uint32_t exStyle) override;
  platform::Handle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                                  int x, int y, int width, int height, platform::Handle parent, platform::Handle menu,
                                  platform::Handle instance) override;
  // windowFailureReason; not recorded as a call.
  std::string WindowFailureReason() override;
  bool DestroyWindow(platform::Handle window) override;
  bool ShowWindow(platform::Handle window, int command) override;
  bool SetForegroundWindow(platform::Handle window) override;
  platform::Handle SetFocus(platform::Handle window) override;
  platform::Handle GetDC(platform::Handle window) override;
  int ReleaseDC(platform::Handle window, platform::Handle deviceContext) override;
  int ChoosePixelFormat(platform::Handle deviceContext, const platform::PixelFormatRequest& request) override;
  bool SetPixelFormat(platform::Handle deviceContext, int index, const platform::PixelFormatRequest& request) override;
  platform::Handle CreateGlContext(platform::Handle deviceContext) override;
  bool MakeCurrent(platform::Handle deviceContext, platform::Handle glContext) override;
  bool DeleteGlContext(platform::Handle glContext) override;
  std::int32_t ChangeDisplaySettings(const platform::DisplayMode* mode, std::uint32_t flags) override;
  int ShowCursor(bool show) override;
  std::intptr_t DefWindowProc(platform::Handle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
  void PostQuitMessage(int exitCode) override;
  bool PeekMessage(platform::Message& message) override;
  bool TranslateMessage(const platform::Message& message) override;
  std::intptr_t DispatchMessage(const platform::Message& message) override;
  bool SwapBuffers(platform::Handle deviceContext) override;
  std::uint32_t GetTickCount() override;
  // The system's number of the calling thread; not recorded as a call.
  std::uint64_t CurrentThreadId() override;
  // Real watches of the system's threads; not recorded as calls.
  platform::Handle WatchCurrentThread() override;
  bool HasThreadEnded(platform::Handle watch) override;
  void CloseThreadWatch(platform::Handle watch) override;
  void Sleep(std::uint32_t milliseconds) override;

  // The last pixel-format request and display mode seen.
  platform::PixelFormatRequest lastPixelFormat;
  platform::DisplayMode lastDisplayMode;

 private:
  bool Fails(const char* operation) const { return failing.count(operation) != 0; }
  platform::Handle nextHandle_ = 100;
  std::map<platform::Handle, std::string> windowClass_;
  std::set<platform::Handle> formatSet_;
};

}  // namespace corvane::testing
