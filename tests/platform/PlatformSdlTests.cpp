// The SDL2 backend without an X server: SDL's offscreen driver with Mesa's
// EGL gives real windows and GL contexts. Window handles are SDL window IDs,
// which lets the tests push synthetic SDL events at the backend's windows.
#include <GL/gl.h>
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CapturedOutput.h"
#include "platform/Platform.h"

namespace corvane::platform {
namespace {

using corvane::testing::CapturedOutput;
using corvane::testing::OutputOf;
using corvane::testing::StderrOf;

// What the engine asks for: 40 bytes, version 1, window + OpenGL + double
// buffer, RGBA, 16 colour bits, 16 depth bits.
PixelFormatRequest EngineRequest() {
  // The request is returned by value, so a caller can spoil one field of its copy, as the rows of
  // the pixel format test do, without changing what the next caller gets.
  PixelFormatRequest request;
  request.size = 40;
  request.version = 1;
  request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.pixelType = PFD_TYPE_RGBA;
  request.colorBits = 16;
  request.depthBits = 16;
  request.layerType = PFD_MAIN_PLANE;
  return request;
}

// Every message that reached RecordingProc, in order.
std::vector<Message>& Delivered() {
  // The list lives as long as the process, because RecordingProc is a plain function and has no
  // fixture to store into. SetUp empties it, so counts and indexes into it hold within one test.
  static std::vector<Message> delivered;
  return delivered;
}

std::intptr_t RecordingProc(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  Message m;
  m.window = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  Delivered().push_back(m);
  // The offset keeps the result away from 0, which is what DispatchMessage answers when no
  // procedure ran. A dispatch test can therefore tell that this procedure was called, for which
  // message, and that its result was handed back unchanged.
  return 1000 + static_cast<std::intptr_t>(message);
}

// Gives a test its own backend, created with no display in the environment, plus helpers for the
// usual sequence: register the class, make a window, take its device context, set the format. The
// environment, SDL's state and the Delivered list belong to the process, so tests here can
// influence one another through them unless they are reset.
class HeadlessPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test that stops at a failed ASSERT never reaches its own unsetenv calls, so the variables
    // are cleared here, before the backend exists, and not left to the test that set them.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("CORVANE_DIALOG_ANSWER");
    Delivered().clear();
    platform_.reset(CreateSdlPlatform());
    ASSERT_NE(platform_, nullptr);
  }

  Platform& os() { return *platform_; }

  // Hands back the result of RegisterClass unchecked because tests need both outcomes: nonzero for
  // a new name and 0 for a refused one. A test that wants a window must call this first, with the
  // default name.
  std::uint16_t RegisterTestClass(const char* name = "OpenGL") {
    WindowClass windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.windowProc = RecordingProc;
    windowClass.instance = os().GetModuleHandle();
    windowClass.icon = os().LoadIcon(IDI_WINLOGO);
    windowClass.cursor = os().LoadCursor(IDC_ARROW);
    windowClass.className = name;
    return os().RegisterClass(windowClass);
  }

  // The class name is fixed to "OpenGL", so this yields kNone until RegisterTestClass has run with
  // its default name. Tests use that refusal too, which is why nothing is checked here.
  Handle MakeWindow(const char* title = "CorvaneEngine beta by Velisar", int width = 64, int height = 48) {
    return os().CreateWindowEx(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, "OpenGL", title,
                               WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width, height, kNone,
                               kNone, os().GetModuleHandle());
  }

  // A device context with the pixel format set.
  Handle PreparedDc(Handle window) {
    // Call this once per window: the window keeps one device context, and the backend refuses to
    // set a pixel format on it a second time.
    const Handle dc = os().GetDC(window);
    const PixelFormatRequest request = EngineRequest();
    const int index = os().ChoosePixelFormat(dc, request);
    // These checks are EXPECT because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. After a failure the context is still returned, and the
    // caller's own check on CreateGlContext has to stop the test.
    EXPECT_GE(index, 1);
    EXPECT_TRUE(os().SetPixelFormat(dc, index, request));
    return dc;
  }

  // Serves two purposes: collecting the messages under test, and throwing away what creating a
  // window may have queued, so that a later count covers just the events the test pushes.
  std::vector<Message> DrainMessages() {
    std::vector<Message> taken;
    Message m;
    while (os().PeekMessage(m)) {
      taken.push_back(m);
    }
    return taken;
  }

  std::unique_ptr<Platform> platform_;
};

// ---- Message boxes ------------------------------------------------------------------

TEST_F(HeadlessPlatform, MessageBoxWithoutDisplayWritesOneLineAndAnswers) {
  // The line break inside the text is deliberate. The backend must pass it through as it is, so
  // the expected output is the caption, a colon and a space, this text unchanged, and one closing
  // newline.
  const char* const text =
      "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";
  struct BoxCase {
    const char* answer;  // CORVANE_DIALOG_ANSWER, or null for unset
    std::uint32_t type;
    int expected;
    const char* firstLine = "";  // a line said before the box's own
  };
  // The rows share one backend and their order matters: the first "maybe" row expects the notice
  // about the variable, and the second, whose firstLine stays empty, expects it not to come again.
  // Swapping them would fail both.
  const BoxCase cases[] = {
      {"yes", MB_YESNO | MB_ICONEXCLAMATION, IDYES},
      {"no", MB_YESNO | MB_ICONEXCLAMATION, IDNO},
      {"yes", MB_OK | MB_ICONSTOP, IDOK},
      {"no", MB_OK | MB_ICONINFORMATION, IDOK},
      {nullptr, MB_YESNO | MB_ICONQUESTION, IDNO},  // no display at all
      {nullptr, MB_OK | MB_ICONEXCLAMATION, IDOK},
      // Not a scripted answer: the no-display rule, and the variable's
      // value named once.
      {"maybe", MB_YESNO, IDNO,
       "CORVANE_DIALOG_ANSWER: \"maybe\" is neither yes nor no, so message boxes are shown (without a display: "
       "answered No); set it to yes or no to answer them all\n"},
      {"maybe", MB_OK, IDOK},
  };
  for (const BoxCase& c : cases) {
    // The null check is needed because building a std::string from a null pointer is undefined
    // behaviour.
    SCOPED_TRACE(std::string(c.answer ? c.answer : "(unset)") + " type " + std::to_string(c.type));
    if (c.answer != nullptr) {
      setenv("CORVANE_DIALOG_ANSWER", c.answer, 1);
    } else {
      unsetenv("CORVANE_DIALOG_ANSWER");
    }
    int answer = 0;
    // The capture returns the written text, so the box's answer has to leave the lambda through
    // the captured reference.
    const CapturedOutput written = OutputOf([&] { answer = os().MessageBox(kNone, text, "Ostrik GL", c.type); });
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(written.err, c.firstLine + std::string("Ostrik GL: ") + text + "\n");
    EXPECT_EQ(written.out, "");
  }
}

TEST_F(HeadlessPlatform, ScriptedAnswerWinsOverADisplay) {
  // A display that cannot be reached: the scripted answer never tries it, and
  // without a script the failed box falls back to the written line.
  setenv("DISPLAY", ":31999", 1);
  setenv("CORVANE_DIALOG_ANSWER", "yes", 1);
  int answer = 0;
  // The comparison is exact, so a complaint from SDL about the unreachable display would fail it
  // as well. That is how the test sees that no connection was attempted.
  EXPECT_EQ(StderrOf([&] {
              answer = os().MessageBox(kNone, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                                       MB_YESNO | MB_ICONQUESTION);
            }),
            "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n");
  // IDYES can only come from the script here: a question on a display that cannot be opened is
  // otherwise answered IDNO, as the descriptor test below expects.
  EXPECT_EQ(answer, IDYES);

  unsetenv("CORVANE_DIALOG_ANSWER");
  const std::string err =
      StderrOf([&] { answer = os().MessageBox(kNone, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP); });
  EXPECT_EQ(answer, IDOK);
  // SDL may add its own complaint; the box's line is the last one.
  const std::string line = "ERROR: Program Will Now Close.\n";
  // Guards the subtraction below. The sizes are unsigned, so a shorter err would wrap to a huge
  // offset and substr would throw instead of reporting a failed check.
  ASSERT_GE(err.size(), line.size());
  EXPECT_EQ(err.substr(err.size() - line.size()), line);
  unsetenv("DISPLAY");
}

// Open descriptors of this process.
int OpenDescriptors() {
  // The total also takes in the "." and ".." entries and the descriptor that opendir itself holds.
  // That surplus is the same from call to call, so compare two results and do not read one as an
  // exact number.
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

TEST_F(HeadlessPlatform, BoxesOnADisplayThatCannotBeOpenedAreWrittenAndLeaveNoDescriptors) {
  setenv("DISPLAY", ":31999", 1);
  // The first box learns that the display cannot be used.
  int answer = 0;
  std::string err = StderrOf([&] {
    answer = os().MessageBox(kNone, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                             MB_YESNO | MB_ICONQUESTION);
  });
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(err, "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n");

  // The baseline is taken after the first box, so anything the first attempt opens once and keeps
  // does not count as a leak. From here on the number must not move at all.
  const int before = OpenDescriptors();
  err = StderrOf([&] {
    // The large count makes a slow leak plain: one descriptor lost per box would show as a
    // difference of 1000. Alternating the type takes both the question and the plain box through
    // the same path.
    for (int i = 0; i < 1000; ++i) {
      const bool question = i % 2 == 0;
      answer = question ? os().MessageBox(kNone, "Use Windowed Mode Instead?", "Ostrik GL", MB_YESNO)
                        : os().MessageBox(kNone, "SetPosObject x1.000000", "Info", MB_OK);
      ASSERT_EQ(answer, question ? IDNO : IDOK) << "box " << i;
    }
  });
  // An ASSERT that fails inside the lambda returns from the lambda alone, so the test has to ask
  // whether that happened before it goes on.
  if (HasFatalFailure()) return;
  EXPECT_EQ(OpenDescriptors(), before) << "descriptors after 1000 boxes";
  // Every box is one written line, and nothing else is said.
  std::string expected;
  // Even turns were questions and odd turns were plain boxes, so 1000 boxes leave 500 pairs of
  // lines in this order.
  for (int i = 0; i < 500; ++i) expected += "Ostrik GL: Use Windowed Mode Instead?\nInfo: SetPosObject x1.000000\n";
  EXPECT_EQ(err, expected);

  // The same once a window has gone offscreen for want of the display.
  ASSERT_NE(RegisterTestClass(), 0);
  Handle window = kNone;
  // Captured because making the window writes the notice about the unreachable display. Its
  // wording is checked in a test of its own further down.
  err = StderrOf([&] { window = MakeWindow(); });
  ASSERT_NE(window, kNone);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  // A new baseline is needed because the running video driver and the window may hold descriptors
  // of their own.
  const int withWindow = OpenDescriptors();
  StderrOf([&] {
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(os().MessageBox(kNone, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP), IDOK);
    }
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(OpenDescriptors(), withWindow);
  os().DestroyWindow(window);
  unsetenv("DISPLAY");
}

// ---- Video is started lazily and stopped with the backend -----------------------------

TEST_F(HeadlessPlatform, VideoStartsWithTheFirstWindowAndStopsWithTheBackend) {
  // The scripted answer settles the box without a display. It and the calls after it are things a
  // program may do before it has a window, and none of them may start SDL's video.
  setenv("CORVANE_DIALOG_ANSWER", "no", 1);
  StderrOf([&] { os().MessageBox(kNone, "text", "caption", MB_OK); });
  ASSERT_NE(RegisterTestClass(), 0);
  os().ShowCursor(false);
  os().ShowCursor(true);
  os().ChangeDisplaySettings(nullptr, 0);
  Message m;
  os().PeekMessage(m);
  os().GetTickCount();
  // SDL_WasInit returns those of the asked subsystems that are running, so 0 means video has not
  // been started.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  const Handle window = MakeWindow();
  ASSERT_NE(window, kNone);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");

  // The window is left open on purpose: destroying the backend must shut video down even when its
  // windows were not destroyed first.
  platform_.reset();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(HeadlessPlatform, ADisplayThatCannotBeOpenedIsNamedOnceAndDrawingGoesOffscreen) {
  setenv("DISPLAY", ":31999", 1);
  ASSERT_NE(RegisterTestClass(), 0);
  Handle window = kNone;
  const std::string err = StderrOf([&] { window = MakeWindow(); });
  ASSERT_NE(window, kNone);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  // The line is matched in two pieces, up to the opening parenthesis and from the closing one,
  // because the reason between them is not fixed by this test.
  const std::string line = "CorvaneEngine: cannot open the display :31999 (";
  ASSERT_NE(err.find(line), std::string::npos) << err;
  EXPECT_NE(err.find("); drawing offscreen (to draw offscreen on purpose, unset DISPLAY and WAYLAND_DISPLAY)\n"),
            std::string::npos)
      << err;
  // The second search starts one character past the first hit and must find nothing. It relies on
  // the ASSERT above: without a first hit, npos + 1 would wrap to 0 and search from the start
  // again.
  EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << "said once: " << err;
  // SDL went no further than X11 (other drivers, such as Wayland's, add
  // lines of their own when they fail).
  EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;

  // The window is real: it gets a pixel format and a current GL context.
  const Handle dc = os().GetDC(window);
  ASSERT_NE(dc, kNone);
  const PixelFormatRequest request = EngineRequest();
  const int format = os().ChoosePixelFormat(dc, request);
  ASSERT_NE(format, 0);
  ASSERT_TRUE(os().SetPixelFormat(dc, format, request));
  const Handle context = os().CreateGlContext(dc);
  ASSERT_NE(context, kNone);
  ASSERT_TRUE(os().MakeCurrent(dc, context));
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
  // The order goes from the inside out: release the context from the thread, delete it, give back
  // the device context, then destroy the window. Once the window is gone its device context is no
  // longer accepted.
  os().MakeCurrent(kNone, kNone);
  os().DeleteGlContext(context);
  os().ReleaseDC(window, dc);
  os().DestroyWindow(window);
  unsetenv("DISPLAY");
}

// ---- Classes, module and stock handles ----------------------------------------------

TEST_F(HeadlessPlatform, ClassRegistrationIsUniqueByNameUntilUnregistered) {
  const Handle instance = os().GetModuleHandle();
  EXPECT_NE(instance, kNone);
  EXPECT_EQ(os().GetModuleHandle(), instance);
  EXPECT_NE(os().LoadIcon(IDI_WINLOGO), kNone);
  EXPECT_NE(os().LoadCursor(IDC_ARROW), kNone);

  EXPECT_NE(RegisterTestClass("OpenGL"), 0);
  EXPECT_EQ(RegisterTestClass("OpenGL"), 0);
  EXPECT_EQ(RegisterTestClass("opengl"), 0) << "class names ignore case";
  EXPECT_NE(RegisterTestClass("Other"), 0);
  // The class name is left at its default, so there is nothing a window could ask for, and
  // registration must answer 0 even though the instance is valid.
  WindowClass nameless;
  nameless.instance = instance;
  EXPECT_EQ(os().RegisterClass(nameless), 0);

  // A class belongs to the pair of name and instance. The handle one past the real one stands for
  // a foreign module, which must not be able to remove it.
  EXPECT_FALSE(os().UnregisterClass("OpenGL", instance + 1)) << "another instance";
  EXPECT_FALSE(os().UnregisterClass("Missing", instance));
  EXPECT_FALSE(os().UnregisterClass(nullptr, instance));
  EXPECT_TRUE(os().UnregisterClass("OpenGL", instance));
  EXPECT_FALSE(os().UnregisterClass("OpenGL", instance)) << "already gone";
  EXPECT_NE(RegisterTestClass("OpenGL"), 0) << "the name is free again";
}

TEST_F(HeadlessPlatform, WindowsNeedARegisteredClassWhichStaysWhileTheyExist) {
  EXPECT_EQ(MakeWindow(), kNone);
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow("CorvaneEngine beta by Velisar T", 80, 60);
  ASSERT_NE(window, kNone);

  SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window));
  ASSERT_NE(sdlWindow, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "CorvaneEngine beta by Velisar T");
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdlWindow, &width, &height);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 60);
  // The styles describe a framed window, yet the size must come back unchanged. SDL sizes a window
  // by its client area, so the 80 by 60 asked for is already the drawing size, and enlarging the
  // rectangle would make the window too big.
  Rect rect{0, 0, 80, 60};
  EXPECT_TRUE(os().AdjustWindowRectEx(rect, WS_OVERLAPPEDWINDOW, false, WS_EX_APPWINDOW));
  EXPECT_EQ(rect.right - rect.left, 80);
  EXPECT_EQ(rect.bottom - rect.top, 60);

  EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN, 0u) << "hidden until shown";
  // The result tells whether the window was visible before, not whether the call worked, so false
  // is right for a first showing. For the destroyed window below, false means there is no such
  // window.
  EXPECT_FALSE(os().ShowWindow(window, SW_SHOW)) << "was not visible before";
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_TRUE(os().SetForegroundWindow(window));
  // The first result is ignored because SetForegroundWindow may already have moved the focus. The
  // second call has a known previous holder, this window, and must return it.
  os().SetFocus(window);
  EXPECT_EQ(os().SetFocus(window), window) << "the focus was already there";

  const Handle instance = os().GetModuleHandle();
  EXPECT_FALSE(os().UnregisterClass("OpenGL", instance)) << "a window of the class exists";
  EXPECT_TRUE(os().DestroyWindow(window));
  EXPECT_FALSE(os().DestroyWindow(window));
  EXPECT_EQ(SDL_GetWindowFromID(static_cast<Uint32>(window)), nullptr);
  EXPECT_FALSE(os().ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(os().UnregisterClass("OpenGL", instance));
}

// ---- Device context, pixel format, GL context -----------------------------------------

TEST_F(HeadlessPlatform, PixelFormatChoiceRefusesWhatCannotBeMet) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow();
  const Handle dc = os().GetDC(window);
  ASSERT_NE(dc, kNone);

  // Each row alters a fresh engine request in one respect and names the index expected: 1 for the
  // format the backend offers, 0 for a refusal. The lambdas capture nothing, which is what lets
  // them convert to a plain function pointer.
  struct FormatCase {
    const char* name;
    void (*change)(PixelFormatRequest&);
    int expected;
    const char* firstLine = "";  // a line said before the box's own
  };
  const FormatCase cases[] = {
      {"the engine's request", [](PixelFormatRequest&) {}, 1},
      {"24 colour bits, 24 depth bits",
       [](PixelFormatRequest& r) {
         r.colorBits = 24;
         r.depthBits = 24;
       },
       1},
      {"no OpenGL", [](PixelFormatRequest& r) { r.flags &= ~PFD_SUPPORT_OPENGL; }, 0},
      {"not to a window", [](PixelFormatRequest& r) { r.flags &= ~PFD_DRAW_TO_WINDOW; }, 0},
      {"colour index", [](PixelFormatRequest& r) { r.pixelType = 1; }, 0},
      {"wrong record size", [](PixelFormatRequest& r) { r.size = 44; }, 0},
      {"depth beyond any buffer", [](PixelFormatRequest& r) { r.depthBits = 64; }, 0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFormatRequest request = EngineRequest();
    c.change(request);
    EXPECT_EQ(os().ChoosePixelFormat(dc, request), c.expected);
  }
  EXPECT_EQ(os().ChoosePixelFormat(kNone, EngineRequest()), 0);
  // An invented handle must be refused like the null one, so the backend has to look the device
  // context up instead of merely checking that it is nonzero.
  EXPECT_EQ(os().ChoosePixelFormat(dc + 12345, EngineRequest()), 0);
}

TEST_F(HeadlessPlatform, WindowDcFormatAndContextLifeCycle) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow("life cycle", 64, 48);
  ASSERT_NE(window, kNone);
  EXPECT_EQ(os().GetDC(window + 999), kNone);

  const Handle dc = os().GetDC(window);
  ASSERT_NE(dc, kNone);
  EXPECT_EQ(os().GetDC(window), dc) << "the window owns its device context";
  // The order is fixed: device context, pixel format, context, make current. Creating a context or
  // swapping buffers before the format is set must fail without harming the later, correct
  // sequence.
  EXPECT_EQ(os().CreateGlContext(dc), kNone) << "no pixel format yet";
  EXPECT_FALSE(os().SwapBuffers(dc));

  const PixelFormatRequest request = EngineRequest();
  const int index = os().ChoosePixelFormat(dc, request);
  EXPECT_FALSE(os().SetPixelFormat(dc, 0, request));
  EXPECT_FALSE(os().SetPixelFormat(kNone, index, request));
  EXPECT_TRUE(os().SetPixelFormat(dc, index, request));
  EXPECT_FALSE(os().SetPixelFormat(dc, index, request)) << "set once per device context";

  const Handle context = os().CreateGlContext(dc);
  ASSERT_NE(context, kNone);
  // With no context current glGetString returns null, so here and after the release below it
  // serves as a probe for whether one is current.
  EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "creating does not make current";
  EXPECT_FALSE(os().MakeCurrent(dc, context + 777));
  // Releasing takes two null handles. A context without a device context is an error and not a
  // request to release.
  EXPECT_FALSE(os().MakeCurrent(kNone, context));
  ASSERT_TRUE(os().MakeCurrent(dc, context));

  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // The drawing below uses glBegin and the matrix stacks, which a core profile does not have, so
  // the context must not be one.
  EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // The requested depth is a minimum, so a driver that gives 24 bits for the 16 asked is accepted.
  EXPECT_GE(depthBits, 16);

  // Fixed-function drawing: a clear, then an immediate-mode quad over the
  // middle of the window, read back.
  glViewport(0, 0, 64, 48);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.0f, 0.0f, 0.3f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1.0f, 1.0f, 0.0f);
  // With identity matrices the corners at plus and minus 0.5 cover half of each axis: columns 16
  // to 48 and rows 12 to 36 of the 64 by 48 window. The pixel at (32, 24) is therefore inside the
  // quad and the one at (1, 1) shows the clear colour.
  glBegin(GL_QUADS);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.5f, -0.5f);
  glVertex2f(0.5f, 0.5f);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  unsigned char corner[4] = {};
  unsigned char middle[4] = {};
  // Reading must come before SwapBuffers, since the back buffer's contents are undefined after a
  // swap.
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
  glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 0);
  // The blue of the clear is 0.3, and 0.3 * 255 is 76.5, which a driver may round to 76 or 77;
  // hence the tolerance of 1. The other channels are exactly 0 or 1 and are compared exactly.
  EXPECT_NEAR(corner[2], 77, 1);
  EXPECT_EQ(middle[0], 255);
  EXPECT_EQ(middle[1], 255);
  EXPECT_EQ(middle[2], 0);
  EXPECT_TRUE(os().SwapBuffers(dc));
  EXPECT_FALSE(os().SwapBuffers(kNone));
  EXPECT_FALSE(os().SwapBuffers(dc + 4242));

  EXPECT_TRUE(os().MakeCurrent(kNone, kNone));
  EXPECT_EQ(glGetString(GL_VERSION), nullptr);
  EXPECT_TRUE(os().DeleteGlContext(context));
  EXPECT_FALSE(os().DeleteGlContext(context));
  EXPECT_FALSE(os().MakeCurrent(dc, context));

  // A device context can be given back only together with its own window, so either handle being
  // off by one yields 0. These refusals must leave the pair valid for the correct call that
  // follows.
  EXPECT_EQ(os().ReleaseDC(window, dc + 1), 0);
  EXPECT_EQ(os().ReleaseDC(window + 1, dc), 0);
  EXPECT_EQ(os().ReleaseDC(window, dc), 1);
  EXPECT_TRUE(os().DestroyWindow(window));
  EXPECT_EQ(os().ReleaseDC(window, dc), 0);
  EXPECT_EQ(os().GetDC(window), kNone);
  EXPECT_EQ(os().CreateGlContext(dc), kNone);
}

TEST_F(HeadlessPlatform, ContextsShareNoDisplayLists) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow();
  const Handle dc = PreparedDc(window);
  const Handle first = os().CreateGlContext(dc);
  ASSERT_NE(first, kNone);
  ASSERT_TRUE(os().MakeCurrent(dc, first));
  // A list name is just a number and means something only within its context. The same number is
  // therefore looked up in the later contexts, where it must not be known.
  const GLuint list = glGenLists(1);
  ASSERT_NE(list, 0u);
  glNewList(list, GL_COMPILE);
  glColor3f(1.0f, 0.0f, 0.0f);
  glEndList();
  EXPECT_EQ(glIsList(list), GL_TRUE);

  // A second context made while the first is current and alive.
  const Handle second = os().CreateGlContext(dc);
  ASSERT_NE(second, kNone);
  EXPECT_EQ(glIsList(list), GL_TRUE) << "the first context stays current";
  ASSERT_TRUE(os().MakeCurrent(dc, second));
  EXPECT_EQ(glIsList(list), GL_FALSE);

  // Deleting the first context deletes its list; a later context starts empty.
  ASSERT_TRUE(os().MakeCurrent(kNone, kNone));
  ASSERT_TRUE(os().DeleteGlContext(first));
  ASSERT_TRUE(os().DeleteGlContext(second));
  // No second SetPixelFormat is needed or allowed here: the format belongs to the device context
  // and outlives the contexts made on it.
  const Handle third = os().CreateGlContext(dc);
  ASSERT_NE(third, kNone);
  ASSERT_TRUE(os().MakeCurrent(dc, third));
  EXPECT_EQ(glIsList(list), GL_FALSE);
  EXPECT_TRUE(os().MakeCurrent(kNone, kNone));
  EXPECT_TRUE(os().DeleteGlContext(third));
}

// ---- The message queue --------------------------------------------------------------

void PushWindowEvent(Handle window, Uint8 which, int data1 = 0, int data2 = 0) {
  // The event is zeroed so that unset fields hold no stray values. The backend finds its window
  // through windowID, which is why the handle can simply be cast.
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = static_cast<Uint32>(window);
  event.window.event = which;
  event.window.data1 = data1;
  event.window.data2 = data2;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error. The ASSERT leaves this helper only, so the calling test carries on after a
  // failure.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Only the key symbol and the modifiers are filled in and the scancode stays 0, so a test built on
// this checks a translation that goes by the symbol.
void PushKeyEvent(Handle window, bool pressed, SDL_Keycode key, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
  SDL_Event event = {};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = static_cast<Uint32>(window);
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

struct Expected {
  Handle window;
  std::uint32_t message;
  std::uintptr_t wParam;
};

TEST_F(HeadlessPlatform, EventsBecomeMessagesOneAtATimeWithQuitLast) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle render = MakeWindow("render");
  const Handle other = MakeWindow("other");
  ASSERT_NE(render, kNone);
  ASSERT_NE(other, kNone);
  DrainMessages();

  // The quit is posted before any event is pushed and still has to come out last: it waits until
  // no other message is left.
  os().PostQuitMessage(3);
  PushWindowEvent(render, SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
  PushKeyEvent(render, true, SDLK_ESCAPE);
  PushKeyEvent(render, true, SDLK_ESCAPE, KMOD_NONE, true);
  PushKeyEvent(render, true, SDLK_F4, KMOD_LALT);
  PushKeyEvent(render + other + 100, true, SDLK_F1);  // no window of the backend
  PushKeyEvent(render, true, SDLK_VOLUMEUP);          // no virtual-key code
  {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
  }
  PushKeyEvent(other, false, SDLK_F10);
  PushWindowEvent(render, SDL_WINDOWEVENT_MOVED, 5, 5);
  PushWindowEvent(render, SDL_WINDOWEVENT_CLOSE);

  std::vector<Message> taken;
  Message m;
  ASSERT_TRUE(os().PeekMessage(m));
  taken.push_back(m);
  // Arriving after the first message, still ahead of the quit.
  PushKeyEvent(render, false, SDLK_ESCAPE);
  while (os().PeekMessage(m)) {
    taken.push_back(m);
  }

  // Eleven events are pushed and four yield nothing: the key for an unknown window, the volume
  // key, SDL's own quit and the move. The other seven keep their order and the posted quit makes
  // eight. F10 is a system key even without Alt, hence WM_SYSKEYUP, and a repeated key-down is
  // reported like the first.
  const Expected expected[] = {
      {render, WM_SIZE, 0},
      {render, WM_KEYDOWN, VK_ESCAPE},
      {render, WM_KEYDOWN, VK_ESCAPE},
      {render, WM_SYSKEYDOWN, VK_F4},
      {other, WM_SYSKEYUP, VK_F10},
      {render, WM_CLOSE, 0},
      {render, WM_KEYUP, VK_ESCAPE},
      {kNone, WM_QUIT, 3},
  };
  ASSERT_EQ(taken.size(), std::size(expected));
  for (std::size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    EXPECT_EQ(taken[i].window, expected[i].window);
    EXPECT_EQ(taken[i].message, expected[i].message);
    EXPECT_EQ(taken[i].wParam, expected[i].wParam);
  }
  // The size is packed with the height in the upper 16 bits and the width in the lower: 200 *
  // 65536 + 320 = 13107520.
  EXPECT_EQ(taken[0].lParam, (200 << 16) | 320);
  EXPECT_FALSE(os().PeekMessage(m)) << "the quit is taken once";
}

TEST_F(HeadlessPlatform, DispatchReachesTheClassProcedure) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow();
  DrainMessages();
  PushKeyEvent(window, true, SDLK_F1);
  PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
  os().PostQuitMessage(0);

  Message m;
  ASSERT_TRUE(os().PeekMessage(m));
  // TranslateMessage reports whether the message was a key message, so it is true for the key-down
  // and false for the size message after it.
  EXPECT_TRUE(os().TranslateMessage(m));
  EXPECT_EQ(os().DispatchMessage(m), 1000 + static_cast<std::intptr_t>(WM_KEYDOWN));
  ASSERT_TRUE(os().PeekMessage(m));
  EXPECT_FALSE(os().TranslateMessage(m));
  EXPECT_EQ(os().DispatchMessage(m), 1000 + static_cast<std::intptr_t>(WM_SIZE));
  ASSERT_EQ(Delivered().size(), 2u);
  EXPECT_EQ(Delivered()[0].window, window);
  EXPECT_EQ(Delivered()[0].message, WM_KEYDOWN);
  EXPECT_EQ(Delivered()[0].wParam, VK_F1);
  EXPECT_EQ(Delivered()[1].message, WM_SIZE);
  EXPECT_EQ(Delivered()[1].lParam, (480 << 16) | 640);

  // The quit is a thread message: no procedure gets it.
  ASSERT_TRUE(os().PeekMessage(m));
  ASSERT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(os().DispatchMessage(m), 0);
  // A message for a window the backend does not know must be dropped with 0. The unchanged count
  // below shows that neither this one nor the quit reached RecordingProc.
  Message stray;
  stray.window = window + 500;
  stray.message = WM_CLOSE;
  EXPECT_EQ(os().DispatchMessage(stray), 0);
  EXPECT_EQ(Delivered().size(), 2u);
}

TEST_F(HeadlessPlatform, DefaultProcessingTurnsAltF4AndSysCloseIntoClose) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle window = MakeWindow();
  DrainMessages();
  struct DefaultCase {
    const char* name;
    std::uint32_t message;
    std::uintptr_t wParam;
    bool posts;
  };
  // The low four bits of a WM_SYSCOMMAND wParam are reserved by Windows, so the backend has to
  // mask them before comparing, which the row with 0x2 checks. The last row matters to a message
  // loop: if WM_CLOSE posted another WM_CLOSE, default processing would never come to an end.
  const DefaultCase cases[] = {
      {"alt+F4", WM_SYSKEYDOWN, VK_F4, true},
      {"close command", WM_SYSCOMMAND, SC_CLOSE, true},
      {"close command, low bits set", WM_SYSCOMMAND, SC_CLOSE | 0x2, true},
      {"F4 without alt", WM_KEYDOWN, VK_F4, false},
      {"alt+F1", WM_SYSKEYDOWN, VK_F1, false},
      {"screen saver command", WM_SYSCOMMAND, SC_SCREENSAVE, false},
      {"close", WM_CLOSE, 0, false},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(os().DefWindowProc(window, c.message, c.wParam, 0), 0);
    // The result of default processing is 0 in either case, so the queue is where the effect
    // shows. Draining it per row also keeps one row's message from being counted in the next.
    const std::vector<Message> posted = DrainMessages();
    if (c.posts) {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].window, window);
      EXPECT_EQ(posted[0].message, WM_CLOSE);
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST_F(HeadlessPlatform, DestroyingAWindowDropsItsWaitingMessages) {
  ASSERT_NE(RegisterTestClass(), 0);
  const Handle doomed = MakeWindow("doomed");
  const Handle kept = MakeWindow("kept");
  DrainMessages();
  os().DefWindowProc(doomed, WM_SYSKEYDOWN, VK_F4, 0);  // posted into the queue
  PushWindowEvent(doomed, SDL_WINDOWEVENT_CLOSE);       // still in SDL's queue
  PushWindowEvent(kept, SDL_WINDOWEVENT_CLOSE);
  ASSERT_TRUE(os().DestroyWindow(doomed));

  // Three close requests were waiting, two of them for the destroyed window. Exactly one must
  // remain: none would mean the queue was flushed wholesale, and more would mean messages for a
  // window that no longer exists.
  const std::vector<Message> taken = DrainMessages();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].window, kept);
  EXPECT_EQ(taken[0].message, WM_CLOSE);
}

// ---- Display modes and cursor --------------------------------------------------------

TEST_F(HeadlessPlatform, DisplayModesMustBeOfferedByTheDisplay) {
  ASSERT_EQ(os().ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL) << "nothing to restore";

  DisplayMode engineMode;
  engineMode.size = 156;
  engineMode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  engineMode.bitsPerPel = 16;
  engineMode.pelsWidth = 641;  // no display lists an odd width like this
  engineMode.pelsHeight = 480;
  EXPECT_EQ(os().ChangeDisplaySettings(&engineMode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);

  // The first mode the display lists (SDL's video is running by now).
  ASSERT_GE(SDL_GetNumDisplayModes(0), 1);
  SDL_DisplayMode offered = {};
  ASSERT_EQ(SDL_GetDisplayMode(0, 0, &offered), 0);
  DisplayMode same = engineMode;
  // Leaving DM_BITSPERPEL out makes the depth of 16 copied from engineMode irrelevant, so only the
  // size is matched against the display's list.
  same.fields = DM_PELSWIDTH | DM_PELSHEIGHT;
  same.pelsWidth = static_cast<std::uint32_t>(offered.w);
  same.pelsHeight = static_cast<std::uint32_t>(offered.h);
  EXPECT_EQ(os().ChangeDisplaySettings(&same, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  // This differs from the accepted mode by its depth alone, so the refusal can only be due to the
  // 64 bits.
  DisplayMode tooDeep = same;
  tooDeep.fields |= DM_BITSPERPEL;
  tooDeep.bitsPerPel = 64;
  EXPECT_EQ(os().ChangeDisplaySettings(&tooDeep, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  // Unlike the first call of this test, there is now a mode in force to give back, and the answer
  // must be the same.
  EXPECT_EQ(os().ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(HeadlessPlatform, CursorCounterDecidesVisibility) {
  // Before video runs only the counter moves.
  EXPECT_EQ(os().ShowCursor(false), -1);
  EXPECT_EQ(os().ShowCursor(true), 0);

  ASSERT_NE(RegisterTestClass(), 0);
  // Creating a window starts SDL's video, which the steps below need in order to read the real
  // cursor state.
  ASSERT_NE(MakeWindow(), kNone);
  struct CursorStep {
    bool show;
    int counter;
    bool visible;
  };
  // The cursor shows while the counter is at least 0, so hides and shows must balance: after two
  // hides, at -2, one show reaches -1 and the cursor stays hidden, and the second reaches 0 and
  // brings it back. From 1, a single hide gives 0 and changes nothing on screen.
  const CursorStep steps[] = {
      {false, -1, false}, {false, -2, false}, {true, -1, false}, {true, 0, true}, {true, 1, true}, {false, 0, true},
  };
  for (const CursorStep& step : steps) {
    SCOPED_TRACE("counter " + std::to_string(step.counter));
    EXPECT_EQ(os().ShowCursor(step.show), step.counter);
    // SDL_QUERY reads the state without changing it, so the check does not disturb the next step.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.visible ? SDL_ENABLE : SDL_DISABLE);
  }
}

// ---- Ticks ----------------------------------------------------------------------------

TEST_F(HeadlessPlatform, TickCountIsMillisecondsSinceBoot) {
  const std::uint32_t first = os().GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const std::uint32_t second = os().GetTickCount();
  // Unsigned subtraction stays right when the counter wraps between the two readings: from
  // 4294967290 to 50 it gives 56.
  const std::uint32_t passed = second - first;  // modulo 2^32
  EXPECT_GE(passed, 60u);
  EXPECT_LT(passed, 2000u);

  std::ifstream uptime("/proc/uptime");
  double seconds = 0.0;
  if (!(uptime >> seconds)) {
    GTEST_SKIP() << "no /proc/uptime";
  }
  // The value goes through 64 bits first because converting a double that does not fit 32 bits is
  // undefined behaviour. The second cast then reduces it modulo 2^32, which is how the tick count
  // itself wraps after about 49.7 days of uptime.
  const auto bootMs = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * 1000.0));
  const std::uint32_t now = os().GetTickCount();
  // Takes the shorter way round the 32-bit circle, since either value may be ahead and one may
  // already have wrapped. With now = 5 and bootMs = 4294967290 the two differences are 11 and
  // 4294967285, and 11 is used.
  const std::uint32_t apart = now - bootMs < bootMs - now ? now - bootMs : bootMs - now;
  EXPECT_LT(apart, 1000u) << "tick " << now << ", uptime " << bootMs;
}

}  // namespace
}  // namespace corvane::platform
