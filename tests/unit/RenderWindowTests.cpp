// Opening and closing the render window through the scripted platform: the
// steps in order, every failure with its boxes, the fullscreen fallback, the
// teardown boxes, and the window procedure.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "PlatformFailureBoxes.h"
#include "window/RenderWindow.h"

namespace corvane::testing {
namespace {

using namespace platform;
using window::CloseRenderWindow;
using window::OpenRenderWindow;
using Strings = std::vector<std::string>;

// Tests go through Engine() instead of keeping references, so the helpers still find the right
// state after a StartOver() in the middle of a test.
class RenderWindow : public EngineFixture {
 protected:
  window::RenderWindow& Rw() { return Engine().window; }
  // The engine's own window, frame cycle and drawing state, 640 by 480.
  int Open(const char* title, int bits, bool fullscreen) {
    return OpenRenderWindow(Engine().window, Engine().frame, Engine().draw, title, 640, 480, bits, fullscreen);
  }
  int OpenWindowed(int bits = 16) { return Open("Title", bits, false); }
  void Close() { CloseRenderWindow(Engine().window, Engine().frame, Engine().draw); }
  // Both sides have to agree: the platform holds no class, window or context, and the engine has
  // forgotten its three handles. The device context is checked on the engine's side alone.
  bool IsClosed() {
    return os.classes.empty() && os.windows.empty() && os.contexts.empty() && Rw().window == kNone &&
           Rw().deviceContext == kNone && Rw().renderContext == kNone;
  }
  static std::string Box(const ShownBox& box) { return box.caption + ": " + box.text; }
};

TEST_F(RenderWindow, OpensInOrderWithTheRequestedFormat) {
  ASSERT_EQ(OpenWindowed(), 1);
  const Strings expected = {
      "GetModuleHandle", "RegisterClass OpenGL", "AdjustWindowRectEx",  "CreateWindowEx Title 640x480 windowed",
      "GetDC",           "ChoosePixelFormat",    "SetPixelFormat",      "CreateGlContext",
      "MakeCurrent",     "ShowWindow",           "SetForegroundWindow", "SetFocus"};
  // Comparing the whole list makes an extra, missing or swapped call fail, so a new platform call
  // in the opening has to be added here too.
  EXPECT_EQ(os.calls, expected);
  EXPECT_TRUE(os.boxes.empty());
  const PixelFormatRequest& pf = os.lastPixelFormat;
  EXPECT_EQ(pf.size, 40);
  EXPECT_EQ(pf.version, 1);
  EXPECT_EQ(pf.flags, 0x25u);
  EXPECT_EQ(pf.pixelType, PFD_TYPE_RGBA);
  // 16 is the default of OpenWindowed and follows the bits argument;
  // PixelRequestIsFixedByTheFirstWindow gets 8 here by asking for 8.
  EXPECT_EQ(pf.colorBits, 16);
  EXPECT_EQ(pf.depthBits, 16);
  // One sum covers four fields; it shows each to be zero as long as none is negative.
  EXPECT_EQ(pf.alphaBits + pf.accumBits + pf.stencilBits + pf.auxBuffers, 0);
  const WindowClass& cls = os.classes.at("OpenGL");
  EXPECT_EQ(cls.style, 0x23u);
  EXPECT_EQ(cls.windowProc, &window::RenderWindowProc);
  EXPECT_EQ(cls.icon, Handle(IDI_WINLOGO));
  EXPECT_EQ(cls.cursor, Handle(IDC_ARROW));
  EXPECT_NE(os.currentContext, kNone);
  EXPECT_FALSE(Rw().fullscreenMode);
}

TEST_F(RenderWindow, EveryFailedStepClosesFirstThenSaysWhy) {
  struct Case {
    // The first entry is the opening step that fails and also labels the case in messages; further
    // entries are teardown steps that fail after it.
    Strings failing;
    ShownBoxes boxes;
  };
  const Case cases[] = {
      {{"CreateWindowEx"}, BoxesOf("CreateWindowEx")},
      {{"GetDC"}, BoxesOf("GetDC")},
      {{"ChoosePixelFormat"}, BoxesOf("ChoosePixelFormat")},
      {{"SetPixelFormat"}, BoxesOf("SetPixelFormat")},
      {{"CreateGlContext"}, BoxesOf("CreateGlContext")},
      {{"MakeCurrent"}, BoxesOf("MakeCurrent")},
      // Teardown failures are shown first, the reason last.
      {{"GetDC", "UnregisterClass"}, BoxesOfSteps({"UnregisterClass", "GetDC"})},
      {{"MakeCurrent", "MakeCurrentNone", "DeleteGlContext", "ReleaseDC", "DestroyWindow", "UnregisterClass"},
       BoxesOfSteps(
           {"MakeCurrentNone", "DeleteGlContext", "ReleaseDC", "DestroyWindow", "UnregisterClass", "MakeCurrent"})},
  };
  for (const Case& c : cases) {
    StartOver();
    os.failing.insert(c.failing.begin(), c.failing.end());
    EXPECT_EQ(OpenWindowed(), 0) << c.failing[0];
    // Caption, text and type of each box, in order.
    EXPECT_EQ(os.boxes, c.boxes) << c.failing[0];
    // Handles are forgotten once their release was tried.
    EXPECT_EQ(Rw().window, kNone);
    EXPECT_EQ(Rw().deviceContext, kNone);
    EXPECT_EQ(Rw().renderContext, kNone);
    // A single box means the teardown had nothing to report, so everything must be gone. With more
    // boxes the platform may still hold what it refused to release, though the engine's handles
    // are cleared.
    if (c.boxes.size() == 1) {
      EXPECT_TRUE(IsClosed()) << c.failing[0];
    }
    // What the failed opening took down is not taken down again: the
    // teardown that follows it (cvShutdown's) says nothing, or only tries
    // again what the opening's teardown could not release.
    os.boxes.clear();
    os.calls.clear();
    Close();
    // os.failing is still set, so a class that could not be unregistered fails again and shows one
    // more box. A window or context that could not be released is not retried, because its handle
    // was already forgotten.
    const bool classLeft = os.classes.count("OpenGL") != 0;
    const Strings retried = {"UnregisterClass OpenGL", "MessageBox SHUTDOWN ERROR"};
    EXPECT_EQ(os.boxes, classLeft ? BoxesOf("UnregisterClass") : ShownBoxes()) << c.failing[0];
    EXPECT_EQ(os.calls, classLeft ? retried : Strings()) << c.failing[0];
  }
}

TEST_F(RenderWindow, AWindowTheSystemCannotMakeIsFollowedByTheSystemsReason) {
  struct Case {
    std::string reason;
    std::string printed;
  };
  const ShownBoxes shown = BoxesOf("CreateWindowEx");
  ASSERT_EQ(shown.size(), 1u);
  // The echoed box is one line of caption, colon and text, which lets a single captured string
  // check both the box and the reason printed after it.
  const std::string box = Box(shown[0]) + "\n";
  const Case cases[] = {
      {"Could not initialize EGL", box + "CorvaneEngine: the window could not be made: Could not initialize EGL\n"},
      // No reason given (or said already): the box alone.
      {"", box},
  };
  for (const Case& c : cases) {
    StartOver();
    os.failing.insert("CreateWindowEx");
    os.windowFailureReason = c.reason;
    os.echoBoxesToStderr = true;
    // Starts at a value other than 0, so the check below proves that the opening ran and returned
    // failure.
    int opened = -1;
    EXPECT_EQ(StderrOf([&] { opened = OpenWindowed(); }), c.printed);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(os.boxes, shown);
    EXPECT_TRUE(IsClosed());
  }
}

TEST_F(RenderWindow, OpeningWhileOpenFailsAndLeavesTheWindowAlone) {
  ASSERT_EQ(OpenWindowed(), 1);
  const Handle window = Rw().window;
  const Handle context = Rw().renderContext;
  // The class is still registered, so the second opening stops at RegisterClass. Unlike a failure
  // in a later step, this one must not run the teardown, which would take down the window already
  // in use.
  EXPECT_EQ(Open("Again", 16, false), 0);
  EXPECT_EQ(os.boxes, BoxesOf("RegisterClass"));
  EXPECT_EQ(Rw().window, window);
  EXPECT_EQ(Rw().renderContext, context);
  EXPECT_EQ(os.currentContext, context);
  EXPECT_EQ(os.windows.size(), 1u);
}

TEST_F(RenderWindow, FullscreenModeHidesTheCursorAndTeardownRestoresBoth) {
  ASSERT_EQ(Open("Full", 16, true), 1);
  EXPECT_TRUE(os.Called("ChangeDisplaySettings 640x480x16 flags 4"));
  EXPECT_EQ(os.lastDisplayMode.size, 156);
  EXPECT_EQ(os.lastDisplayMode.fields, 0x1C0000u);
  EXPECT_TRUE(os.Called("CreateWindowEx Full 640x480 popup"));
  // ShowCursor keeps a counter, and the cursor is visible while it is 0 or more. One hide takes it
  // from 0 to -1, and the teardown must show it exactly once to get back to 0.
  EXPECT_EQ(os.cursorCounter, -1);
  EXPECT_TRUE(Rw().fullscreenMode);
  Close();
  EXPECT_FALSE(os.displayModeChanged);
  EXPECT_EQ(os.cursorCounter, 0);
  EXPECT_TRUE(IsClosed());
  EXPECT_TRUE(Rw().fullscreenMode) << "closing leaves the mode flag alone";
}

TEST_F(RenderWindow, RefusedFullscreenAsksAndFollowsTheAnswer) {
  os.failing.insert("ChangeDisplaySettings");
  os.answers = {IDYES};
  ASSERT_EQ(Open("Fallback", 16, true), 1);
  // The question alone: the first of the refused mode's boxes.
  EXPECT_EQ(os.boxes, ShownBoxes{BoxesOf("ChangeDisplaySettings").at(0)});
  EXPECT_TRUE(os.Called("CreateWindowEx Fallback 640x480 windowed"));
  // Answering Yes clears the flag, and the teardown goes by that flag when it decides whether to
  // restore the display and the cursor.
  EXPECT_FALSE(Rw().fullscreenMode);
  EXPECT_EQ(os.cursorCounter, 0);
  // The opening itself tried to change the display, so its calls are dropped before the teardown
  // is checked.
  os.calls.clear();
  Close();
  EXPECT_FALSE(os.Called("ChangeDisplaySettings")) << "a windowed teardown leaves the display alone";
  EXPECT_FALSE(os.Called("ShowCursor"));

  // Any answer but Yes: the class stays registered and the flag true.
  StartOver();
  os.failing.insert("ChangeDisplaySettings");
  // No answer is scripted this time, and the opening gives up before it makes a window.
  EXPECT_EQ(Open("Fallback", 16, true), 0);
  EXPECT_EQ(os.boxes, BoxesOf("ChangeDisplaySettings"));
  EXPECT_EQ(os.classes.count("OpenGL"), 1u);
  EXPECT_TRUE(os.windows.empty());
  EXPECT_TRUE(Rw().fullscreenMode);
  os.calls.clear();
  Close();
  // The restore and the cursor call happen although the mode was never set, because the flag is
  // still true. This close also removes the class that the refused opening left behind.
  EXPECT_EQ(os.calls, (Strings{"ChangeDisplaySettings restore", "ShowCursor show", "UnregisterClass OpenGL"}));
  EXPECT_TRUE(IsClosed());
}

TEST_F(RenderWindow, ClosingWithNothingOpenAndAfterShutdown) {
  // At load the mode flag is true: the display is restored, the cursor
  // shown, and there is no class to unregister.
  Close();
  EXPECT_EQ(os.calls, (Strings{"ChangeDisplaySettings restore", "ShowCursor show", "UnregisterClass OpenGL",
                               "MessageBox SHUTDOWN ERROR"}));
  EXPECT_EQ(os.boxes, BoxesOf("UnregisterClass"));

  ASSERT_EQ(OpenWindowed(), 1);
  os.calls.clear();
  // With the flag set, closing makes no platform call at all, even though a window is open.
  Engine().frame.shutdownFlag = 1;
  Close();
  EXPECT_TRUE(os.calls.empty());
  EXPECT_EQ(os.windows.size(), 1u);
}

TEST_F(RenderWindow, TeardownForgetsTheSphereList) {
  ASSERT_EQ(OpenWindowed(), 1);
  // Set by hand to a nonzero value, so the 0 below can come only from the teardown.
  Engine().draw.sphereList = 3;
  Close();
  EXPECT_EQ(Engine().draw.sphereList, 0u);
}

TEST_F(RenderWindow, PixelRequestIsFixedByTheFirstWindow) {
  ASSERT_EQ(OpenWindowed(16), 1);
  Close();
  ASSERT_EQ(Open("Second", 32, true), 1);
  // The second opening asks for 32 bits: the display mode follows it, but the pixel request keeps
  // the 16 of the first window.
  EXPECT_EQ(os.lastPixelFormat.colorBits, 16);
  EXPECT_EQ(os.lastDisplayMode.bitsPerPel, 32u);

  // A first attempt that never gets a window leaves the request unfilled.
  StartOver();
  os.failing.insert("CreateWindowEx");
  // Fails at window creation, before the pixel request is filled, so the 24 is not kept and the
  // next opening's 8 is used.
  OpenWindowed(24);
  os.failing.clear();
  ASSERT_EQ(OpenWindowed(8), 1);
  EXPECT_EQ(os.lastPixelFormat.colorBits, 8);
}

TEST_F(RenderWindow, WindowProcedureKeepsTheKeyTableAndTurnsCloseIntoQuit) {
  ASSERT_EQ(OpenWindowed(), 1);
  const Handle w = Rw().window;
  struct Case {
    std::uint32_t message;
    std::uintptr_t wParam;
    int escapeAfter;  // keyDown[VK_ESCAPE] afterwards
    bool defaultRun;  // DefWindowProc called
  };
  // Rows run in order on one key table: the first two leave Escape at 1, the key-up clears it, and
  // the later rows must keep it at 0. Reordering them changes what escapeAfter should be.
  const Case cases[] = {
      {WM_KEYDOWN, VK_ESCAPE, 1, false},
      {WM_KEYDOWN, VK_ESCAPE, 1, false},  // auto-repeat
      {WM_KEYUP, VK_ESCAPE, 0, false},
      {WM_SYSKEYDOWN, VK_ESCAPE, 0, true},
      {WM_KEYDOWN, 256, 0, false},
      {WM_KEYDOWN, 300 + VK_ESCAPE, 0, false},
      {WM_ACTIVATE, 1, 0, false},
      {WM_SYSCOMMAND, SC_SCREENSAVE, 0, false},
      {WM_SYSCOMMAND, SC_MONITORPOWER, 0, false},
      {WM_SYSCOMMAND, SC_CLOSE, 0, true},
  };
  for (const Case& c : cases) {
    // Cleared for each row so that DefWindowProc is looked for among this message's calls alone.
    os.calls.clear();
    EXPECT_EQ(window::RenderWindowProc(w, c.message, c.wParam, 0), 0);
    EXPECT_EQ(Rw().keyDown[VK_ESCAPE], c.escapeAfter) << c.message << " " << c.wParam;
    EXPECT_EQ(os.Called("DefWindowProc"), c.defaultRun) << c.message << " " << c.wParam;
  }
  // None of the rows may ask to quit, not even SC_CLOSE, which is passed on to DefWindowProc;
  // WM_CLOSE itself does.
  EXPECT_FALSE(os.quitPosted);
  window::RenderWindowProc(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(os.quitPosted);
  EXPECT_EQ(os.quitCode, 0);
  EXPECT_EQ(os.windows.count(w), 1u) << "the window stays until the frame cycle closes it";
}

}  // namespace
}  // namespace corvane::testing
