/*
 * Plays the window system in memory, so that engine code gets plausible handles and results
 * without a display. Handles from earlier calls are looked up by later ones: a window needs its
 * registered class, a device context its live window, a GL context a pixel format set on its
 * device context. A call made out of that order gets the same failure value as one the test has
 * told to fail. Operations that can be told to fail add their line to the record first, so refused
 * attempts show up in it too. Messages travel from Post through PeekMessage and DispatchMessage to
 * the engine's window procedure.
 */
#include "ScriptedPlatform.h"

#if defined(_WIN32)
#include "platform/WindowsHeader.h"
#else
#include <unistd.h>
#endif

#include <cstdio>

#include "platform/ThreadWatch.h"

namespace corvane::testing {

using namespace platform;

// The message is stamped with the ticks at posting; moving the clock before it is fetched does not
// change its time.
void ScriptedPlatform::Post(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  queue.push_back(Message{window, message, wParam, lParam, ticks});
}

std::vector<std::string> ScriptedPlatform::BoxCaptions() const {
  std::vector<std::string> out;
  for (const ShownBox& box : boxes) out.push_back(box.caption);
  return out;
}

std::vector<std::string> ScriptedPlatform::BoxTexts() const {
  std::vector<std::string> out;
  for (const ShownBox& box : boxes) out.push_back(box.text);
  return out;
}

// Handles are handed out in rising order and the set is sorted, so its last element is the newest
// window still open.
Handle ScriptedPlatform::LiveWindow() const { return windows.empty() ? kNone : *windows.rbegin(); }

// Matches the start of a recorded line: "MakeCurrent" also finds "MakeCurrent none", and
// "CreateWindowEx" finds a line whatever its title and size.
bool ScriptedPlatform::Called(const std::string& prefix) const {
  for (const std::string& call : calls) {
    if (call.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

int ScriptedPlatform::MessageBox(Handle, const char* text, const char* caption, std::uint32_t type) {
  calls.push_back(std::string("MessageBox ") + caption);
  boxes.push_back(ShownBox{text, caption, type});
  if (echoBoxesToStderr) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
  }
  // A box without a Yes/No choice returns here and takes nothing from the script. With answers
  // {IDYES}, an OK box followed by two Yes/No boxes gives IDOK, IDYES, IDNO.
  if ((type & MB_BUTTON_MASK) != MB_YESNO) return IDOK;
  if (answers.empty()) return IDNO;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

Handle ScriptedPlatform::GetModuleHandle() {
  calls.push_back("GetModuleHandle");
  return 7;
}

Handle ScriptedPlatform::LoadIcon(int id) { return static_cast<Handle>(id); }
Handle ScriptedPlatform::LoadCursor(int id) { return static_cast<Handle>(id); }

std::uint16_t ScriptedPlatform::RegisterClass(const WindowClass& windowClass) {
  calls.push_back(std::string("RegisterClass ") + windowClass.className);
  // A name that is still registered is refused, so a second start has to unregister the class
  // first.
  if (Fails("RegisterClass") || classes.count(windowClass.className) != 0) return 0;
  classes[windowClass.className] = windowClass;
  return 1;
}

bool ScriptedPlatform::UnregisterClass(const char* className, Handle) {
  calls.push_back(std::string("UnregisterClass ") + className);
  if (Fails("UnregisterClass")) return false;
  return classes.erase(className) != 0;
}

bool ScriptedPlatform::AdjustWindowRectEx(Rect&, std::uint32_t, bool, std::uint32_t) {
  calls.push_back("AdjustWindowRectEx");
  return true;
}

Handle ScriptedPlatform::CreateWindowEx(std::uint32_t, const char* className, const char* title, std::uint32_t style,
                                        int, int, int width, int height, Handle, Handle, Handle) {
  calls.push_back(std::string("CreateWindowEx ") + title + " " + std::to_string(width) + "x" + std::to_string(height) +
                  ((style & WS_POPUP) != 0 ? " popup" : " windowed"));
  if (Fails("CreateWindowEx") || classes.count(className) == 0) return kNone;
  // Windows, device contexts and GL contexts draw from one counter that never goes back within a
  // double, so their handles never coincide: a first window is 100, its device context 101, its GL
  // context 102.
  const Handle window = nextHandle_++;
  windows.insert(window);
  titles[window] = title;
  windowClass_[window] = className;
  return window;
}

std::string ScriptedPlatform::WindowFailureReason() { return windowFailureReason; }

bool ScriptedPlatform::DestroyWindow(Handle window) {
  calls.push_back("DestroyWindow");
  if (Fails("DestroyWindow")) return false;
  // Only the set of live windows shrinks; the title, the class name and any device context entry
  // stay, so a device context can still be released afterwards.
  return windows.erase(window) != 0;
}

bool ScriptedPlatform::ShowWindow(Handle, int) {
  calls.push_back("ShowWindow");
  return true;
}

bool ScriptedPlatform::SetForegroundWindow(Handle) {
  calls.push_back("SetForegroundWindow");
  return true;
}

Handle ScriptedPlatform::SetFocus(Handle window) {
  calls.push_back("SetFocus");
  return window;
}

Handle ScriptedPlatform::GetDC(Handle window) {
  calls.push_back("GetDC");
  if (Fails("GetDC") || windows.count(window) == 0) return kNone;
  const Handle dc = nextHandle_++;
  dcWindow[dc] = window;
  return dc;
}

int ScriptedPlatform::ReleaseDC(Handle window, Handle deviceContext) {
  calls.push_back("ReleaseDC");
  if (Fails("ReleaseDC")) return 0;
  auto it = dcWindow.find(deviceContext);
  // The device context must be held and belong to this very window; releasing it twice returns 0
  // the second time.
  if (it == dcWindow.end() || it->second != window) return 0;
  dcWindow.erase(it);
  return 1;
}

int ScriptedPlatform::ChoosePixelFormat(Handle, const PixelFormatRequest& request) {
  calls.push_back("ChoosePixelFormat");
  // Kept before the failure check, so a test can inspect the request even when the choice is
  // refused.
  lastPixelFormat = request;
  return Fails("ChoosePixelFormat") ? 0 : 1;
}

bool ScriptedPlatform::SetPixelFormat(Handle deviceContext, int, const PixelFormatRequest&) {
  calls.push_back("SetPixelFormat");
  if (Fails("SetPixelFormat")) return false;
  // The insertion succeeds once per device context, so setting a format on the same one again
  // returns false.
  return formatSet_.insert(deviceContext).second;
}

Handle ScriptedPlatform::CreateGlContext(Handle deviceContext) {
  calls.push_back("CreateGlContext");
  if (Fails("CreateGlContext") || formatSet_.count(deviceContext) == 0) return kNone;
  const Handle context = nextHandle_++;
  contexts.insert(context);
  return context;
}

bool ScriptedPlatform::MakeCurrent(Handle deviceContext, Handle glContext) {
  calls.push_back(glContext == kNone ? "MakeCurrent none" : "MakeCurrent");
  // Detaching has a failure name of its own, "MakeCurrentNone", so a test can let activation
  // succeed and only the release during teardown fail. The recorded line is spelled differently,
  // "MakeCurrent none".
  if (Fails(glContext == kNone ? "MakeCurrentNone" : "MakeCurrent")) return false;
  // Activation needs an existing context and a held device context; detaching checks neither. A
  // refusal leaves the current context as it was.
  if (glContext != kNone && (contexts.count(glContext) == 0 || dcWindow.count(deviceContext) == 0)) return false;
  currentContext = glContext;
  return true;
}

bool ScriptedPlatform::DeleteGlContext(Handle glContext) {
  calls.push_back("DeleteGlContext");
  if (Fails("DeleteGlContext")) return false;
  // Deleting the current context also detaches it, so currentContext does not keep a deleted
  // handle.
  if (currentContext == glContext) currentContext = kNone;
  return contexts.erase(glContext) != 0;
}

std::int32_t ScriptedPlatform::ChangeDisplaySettings(const DisplayMode* mode, std::uint32_t flags) {
  // A null mode means going back to the desktop's mode. This path does not consult the failing
  // set, so naming "ChangeDisplaySettings" there refuses only the switch to a given mode.
  if (mode == nullptr) {
    calls.push_back("ChangeDisplaySettings restore");
    displayModeChanged = false;
    return DISP_CHANGE_SUCCESSFUL;
  }
  calls.push_back("ChangeDisplaySettings " + std::to_string(mode->pelsWidth) + "x" + std::to_string(mode->pelsHeight) +
                  "x" + std::to_string(mode->bitsPerPel) + " flags " + std::to_string(flags));
  lastDisplayMode = *mode;
  if (Fails("ChangeDisplaySettings")) return DISP_CHANGE_BADMODE;
  displayModeChanged = true;
  return DISP_CHANGE_SUCCESSFUL;
}

int ScriptedPlatform::ShowCursor(bool show) {
  calls.push_back(show ? "ShowCursor show" : "ShowCursor hide");
  // A counter rather than a flag, so unbalanced calls show: from 0, two hides and one show leave
  // -1.
  cursorCounter += show ? 1 : -1;
  return cursorCounter;
}

std::intptr_t ScriptedPlatform::DefWindowProc(Handle, std::uint32_t message, std::uintptr_t, std::intptr_t) {
  calls.push_back("DefWindowProc " + std::to_string(message));
  return 0;
}

void ScriptedPlatform::PostQuitMessage(int exitCode) {
  calls.push_back("PostQuitMessage");
  // The quit is held as a flag outside the queue; a second call before it is fetched only replaces
  // the exit code.
  quitPosted = true;
  quitCode = exitCode;
}

bool ScriptedPlatform::PeekMessage(Message& message) {
  calls.push_back("PeekMessage");
  if (!queue.empty()) {
    message = queue.front();
    queue.pop_front();
    return true;
  }
  // Quit is delivered only once the queue is empty, so messages posted earlier or later still come
  // first. Clearing the flag makes it arrive once, with the exit code in wParam.
  if (quitPosted) {
    quitPosted = false;
    message = Message{kNone, WM_QUIT, static_cast<std::uintptr_t>(quitCode), 0, ticks};
    return true;
  }
  return false;
}

bool ScriptedPlatform::TranslateMessage(const Message&) {
  calls.push_back("TranslateMessage");
  return true;
}

std::intptr_t ScriptedPlatform::DispatchMessage(const Message& message) {
  calls.push_back("DispatchMessage " + std::to_string(message.message));
  auto owner = windowClass_.find(message.window);
  // The class name outlives its window in windowClass_, so the live set has to be checked as well;
  // a message for a destroyed window is dropped with result 0.
  if (windows.count(message.window) == 0 || owner == windowClass_.end()) return 0;
  auto cls = classes.find(owner->second);
  if (cls == classes.end() || cls->second.windowProc == nullptr) return 0;
  // Runs the engine's procedure directly on the caller's stack, so its effects are complete when
  // this returns.
  return cls->second.windowProc(message.window, message.message, message.wParam, message.lParam);
}

bool ScriptedPlatform::SwapBuffers(Handle deviceContext) {
  calls.push_back("SwapBuffers");
  // A swap counts only on a device context still held; whether a GL context is current is not
  // checked.
  if (dcWindow.count(deviceContext) == 0) return false;
  ++swaps;
  return true;
}

// The clock stands still unless the test changes ticks; calling Sleep does not advance it.
std::uint32_t ScriptedPlatform::GetTickCount() { return ticks; }

std::uint64_t ScriptedPlatform::CurrentThreadId() {
#if defined(_WIN32)
  return ::GetCurrentThreadId();
#else
  return static_cast<std::uint64_t>(gettid());
#endif
}

Handle ScriptedPlatform::WatchCurrentThread() { return WatchCurrentSystemThread(); }
bool ScriptedPlatform::HasThreadEnded(Handle watch) { return HasSystemThreadEnded(watch); }
void ScriptedPlatform::CloseThreadWatch(Handle watch) { CloseSystemThreadWatch(watch); }
void ScriptedPlatform::Sleep(std::uint32_t milliseconds) { SleepSystemThread(milliseconds); }

}  // namespace corvane::testing
