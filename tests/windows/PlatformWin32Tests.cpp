// The Win32 backend against the real system (run under Wine in the tests):
// the window-procedure bridge, the message queue's order, translation into
// character messages, classes, pixel formats and GL contexts, and the boxes
// answered from the environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The contract first: windows.h defines its message and key names as macros
// (with the same values) and maps its method names to A/W variants.
#include "platform/Platform.h"

#include "CapturedOutput.h"
#include "platform/WindowsHeader.h"

namespace corvane::platform {
namespace {

using corvane::testing::StderrOf;

// One call of RecordingProc with its arguments as they arrived, kept so that a test can compare
// them with what it sent.
struct Received {
  Handle window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
// Global because a window procedure is a plain function with no pointer to the fixture. SetUp
// empties it, so no test sees the calls of the one before.
std::vector<Received> received;

constexpr std::uint32_t kProbeMessage = WM_USER + 7;
// The stock icon and cursor (windows.h's names for them are pointers).
constexpr int kWinLogoIcon = 32517;
constexpr int kArrowCursor = 32512;
// Not zero, so it can't be mistaken for the default procedure's answer to a message it doesn't
// know.
constexpr std::intptr_t kProbeResult = 1234;

std::intptr_t RecordingProc(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  received.push_back({window, message, wParam, lParam});
  if (message == kProbeMessage) {
    return kProbeResult;
  }
  // Made at the first message that isn't the probe and kept until the process ends, since the
  // fixture's own backend can't be reached from here.
  static Platform* platform = CreateWin32Platform();
  return platform->DefWindowProc(window, message, wParam, lParam);
}

// Each test runs with the probe class registered and starts without a window; those that need one
// call OpenWindow, and TearDown undoes both.
class Win32Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    instance = os->GetModuleHandle();
    WindowClass windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.windowProc = &RecordingProc;
    windowClass.instance = instance;
    windowClass.icon = os->LoadIcon(kWinLogoIcon);
    windowClass.cursor = os->LoadCursor(kArrowCursor);
    ASSERT_NE(windowClass.icon, kNone);
    ASSERT_NE(windowClass.cursor, kNone);
    windowClass.className = kClass;
    ASSERT_NE(os->RegisterClass(windowClass), 0);
  }
  // The order matters: Windows refuses to unregister a class while a window of it exists, so the
  // window goes first, then whatever messages are left.
  void TearDown() override {
    if (window != kNone) {
      os->DestroyWindow(window);
    }
    Drain();
    EXPECT_TRUE(os->UnregisterClass(kClass, instance));
  }

  // Handles whatever waits in the thread's queue.
  void Drain() {
    Message message;
    // The bound keeps a queue that refills itself while being handled from hanging the test.
    for (int handled = 0; handled < 1000 && os->PeekMessage(message); ++handled) {
      os->DispatchMessage(message);
    }
  }

  // The handle is stored for TearDown to destroy. RecordingProc already runs during creation,
  // before the member is set. WS_VISIBLE is not given, so the window stays hidden.
  Handle OpenWindow() {
    window = os->CreateWindowEx(WS_EX_APPWINDOW, kClass, "probe", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                64, 48, kNone, kNone, instance);
    return window;
  }

  static constexpr const char* kClass = "CorvaneProbe";
  std::unique_ptr<Platform> os{CreateWin32Platform()};
  Handle instance = kNone;
  Handle window = kNone;
};

// SetUp has already registered "CorvaneProbe", so the lower-case spelling collides with it and
// registration gives 0.
TEST_F(Win32Backend, ClassNameCanBeRegisteredOnlyOnceUntilUnregistered) {
  WindowClass again;
  again.windowProc = &RecordingProc;
  again.instance = instance;
  again.className = "corvaneprobe";  // class names ignore case
  EXPECT_EQ(os->RegisterClass(again), 0);
  EXPECT_FALSE(os->UnregisterClass("NoSuchClass", instance));
}

TEST_F(Win32Backend, BridgeDeliversEveryMessageWithItsValuesAndReturnsTheResult) {
  ASSERT_NE(OpenWindow(), kNone);
  ASSERT_FALSE(received.empty()) << "creation messages reach the contract procedure";
  EXPECT_EQ(received.front().window, window);

  Message message;
  message.window = window;
  message.message = kProbeMessage;
  // Values that show a damaged conversion: 0xBEEF is above 0x7FFF and would turn negative as a
  // signed 16-bit number, and -5 would lose its sign if widened as unsigned.
  message.wParam = 0xBEEF;
  message.lParam = -5;
  // Drops the creation messages, so that the count below is of this dispatch alone.
  received.clear();
  EXPECT_EQ(os->DispatchMessage(message), kProbeResult);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, kProbeMessage);
  EXPECT_EQ(received[0].wParam, 0xBEEFu);
  EXPECT_EQ(received[0].lParam, -5);
}

TEST_F(Win32Backend, PeekTakesOneMessageAtATimeAndTheQuitMessageLast) {
  ASSERT_NE(OpenWindow(), kNone);
  Drain();
  // Posted before the probe on purpose: Windows holds the quit request back until no posted
  // message is left, so the probe must still come out first.
  os->PostQuitMessage(0);
  ASSERT_NE(PostMessageA(reinterpret_cast<HWND>(window), kProbeMessage, 1, 2), 0);

  Message first;
  ASSERT_TRUE(os->PeekMessage(first));
  EXPECT_EQ(first.message, kProbeMessage);
  EXPECT_EQ(first.window, window);
  EXPECT_EQ(first.wParam, 1u);
  EXPECT_EQ(first.lParam, 2);
  Message second;
  ASSERT_TRUE(os->PeekMessage(second));
  EXPECT_EQ(second.message, WM_QUIT);
  EXPECT_EQ(second.wParam, 0u);
  // Taking the quit message also clears the request, so a third look finds nothing.
  Message none;
  EXPECT_FALSE(os->PeekMessage(none));
}

TEST_F(Win32Backend, TranslateTurnsAKeyDownIntoACharacterMessage) {
  ASSERT_NE(OpenWindow(), kNone);
  Drain();
  Message key;
  key.window = window;
  key.message = WM_KEYDOWN;
  key.wParam = 'A';
  key.lParam = 0x001E0001;  // scan code of A, one repeat
  // Translation leaves the key message as it is and posts the character to the queue, which was
  // drained above so that the next peek finds it.
  EXPECT_TRUE(os->TranslateMessage(key));
  Message character;
  ASSERT_TRUE(os->PeekMessage(character));
  EXPECT_EQ(character.message, WM_CHAR);
  // Either case will do, since it depends on the Shift and Caps Lock state of the machine.
  EXPECT_TRUE(character.wParam == 'a' || character.wParam == 'A') << character.wParam;
}

TEST_F(Win32Backend, EnginePixelFormatGivesAWorkingGlContext) {
  ASSERT_NE(OpenWindow(), kNone);
  const Handle dc = os->GetDC(window);
  ASSERT_NE(dc, kNone);
  PixelFormatRequest request;
  request.size = 40;
  request.version = 1;
  request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.pixelType = PFD_TYPE_RGBA;
  request.colorBits = 16;
  request.depthBits = 16;
  const int index = os->ChoosePixelFormat(dc, request);
  // Pixel format indices count from 1; 0 reports failure.
  ASSERT_GE(index, 1);
  // The format must be set before the context is made, as a GL context takes its pixel format from
  // the device context.
  ASSERT_TRUE(os->SetPixelFormat(dc, index, request));
  const Handle context = os->CreateGlContext(dc);
  ASSERT_NE(context, kNone);
  EXPECT_TRUE(os->MakeCurrent(dc, context));
  EXPECT_TRUE(os->SwapBuffers(dc));
  EXPECT_TRUE(os->MakeCurrent(kNone, kNone));
  EXPECT_TRUE(os->DeleteGlContext(context));
  // The handle is already gone, so a second deletion must report failure.
  EXPECT_FALSE(os->DeleteGlContext(context));
  EXPECT_EQ(os->ReleaseDC(window, dc), 1);
  EXPECT_FALSE(os->SwapBuffers(kNone));
}

// The frame is added outwards around the client area, so left and top may go negative; the test
// therefore compares widths and heights. A bare popup has no frame and stays 640 by 480.
TEST_F(Win32Backend, ClientRectangleGrowsByTheFrameOfTheStyle) {
  Rect framed{0, 0, 640, 480};
  ASSERT_TRUE(os->AdjustWindowRectEx(framed, WS_OVERLAPPEDWINDOW, false, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE));
  EXPECT_GT(framed.right - framed.left, 640);
  EXPECT_GT(framed.bottom - framed.top, 480);
  Rect popup{0, 0, 640, 480};
  ASSERT_TRUE(os->AdjustWindowRectEx(popup, WS_POPUP, false, WS_EX_APPWINDOW));
  EXPECT_EQ(popup.right - popup.left, 640);
  EXPECT_EQ(popup.bottom - popup.top, 480);
}

TEST_F(Win32Backend, BoxesAreAnsweredFromTheEnvironmentAndWrittenToStandardError) {
  struct Case {
    const char* answer;
    std::uint32_t type;
    int expected;
  };
  // The last two cases show that a box with just an OK button gives IDOK whether the variable says
  // yes or no.
  for (const Case& c : {Case{"yes", MB_YESNO | MB_ICONEXCLAMATION, IDYES}, Case{"no", MB_YESNO, IDNO},
                        Case{"yes", MB_OK | MB_ICONSTOP, IDOK}, Case{"no", MB_OK, IDOK}}) {
    SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", c.answer);
    int answer = 0;
    const std::string written =
        StderrOf([&] { answer = os->MessageBox(kNone, "Line one\nline two", "Caption", c.type); });
    EXPECT_EQ(answer, c.expected) << c.answer << " " << c.type;
    EXPECT_EQ(written, "Caption: Line one\nline two\n");
  }
  // A null value removes the variable, so the setting doesn't reach later tests.
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", nullptr);
}

// The button that PressTheOpenBox presses, and whether it found a box.
int buttonToPress = 0;
bool boxPressed = false;

// Called for each window of the thread: TRUE goes on to the next, FALSE ends the search. "#32770"
// is the system's window class for dialog boxes.
BOOL CALLBACK PressIfBox(HWND window, LPARAM) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) != "#32770" || !IsWindowVisible(window)) {
    return TRUE;
  }
  // A button's identifier with a zero high word is what a click sends. Posting lets this callback
  // return before the box acts on it.
  PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(buttonToPress), 0);
  boxPressed = true;
  return FALSE;
}

// A thread timer: the open box's own message loop runs it.
void CALLBACK PressTheOpenBox(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &PressIfBox, 0); }

TEST_F(Win32Backend, AnotherValueIsNamedOnceInFullAndTheBoxesAreShown) {
  // Longer than "yes" or "no" by far: read whole, not cut to a buffer.
  const std::string value = "maybe, when someone is there";
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", value.c_str());
  struct Case {
    std::uint32_t type;
    int button;
    std::string said;
  };
  // The order matters: the first case expects the notice and the later two expect silence, though
  // the variable still holds the same value. IDYES in the second proves that the press decides, as
  // the fallback named in the notice is No.
  const Case cases[] = {
      {MB_YESNO | MB_ICONEXCLAMATION, IDNO,
       "CORVANE_DIALOG_ANSWER: \"" + value +
           "\" is neither yes nor no, so message boxes are shown (without a display: answered No); set it to yes or "
           "no to answer them all\n"},
      {MB_YESNO, IDYES, ""},
      {MB_OK, IDOK, ""},
  };
  for (const Case& c : cases) {
    buttonToPress = c.button;
    boxPressed = false;
    // Without a window the system picks the identifier, which KillTimer needs. The timer repeats
    // every 100 ms, so a tick that comes before the box is visible is followed by another try.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &PressTheOpenBox);
    ASSERT_NE(timer, 0U);
    int answer = 0;
    const std::string written =
        StderrOf([&] { answer = os->MessageBox(kNone, "Line one\nline two", "Caption", c.type); });
    KillTimer(nullptr, timer);
    EXPECT_TRUE(boxPressed) << "the box was shown";
    EXPECT_EQ(answer, c.button) << c.type;
    EXPECT_EQ(written, c.said) << c.type;
  }
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", nullptr);
}

}  // namespace
}  // namespace corvane::platform
