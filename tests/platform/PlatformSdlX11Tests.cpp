// The SDL2 backend under a real X server: a private Xvfb (which picks a free
// display number itself and reports it through -displayfd), real key presses
// and real message boxes driven with xdotool, fullscreen in the screen's mode.
#include <GL/gl.h>
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CapturedOutput.h"
#include "platform/Platform.h"
#include "platform/SdlX11Display.h"

namespace corvane::platform {
namespace {

using corvane::testing::CapturedOutput;
using corvane::testing::OutputOf;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

std::intptr_t QuietProc(Handle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

bool CommandExists(const char* name) {
  const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Starts a private Xvfb with a screen of the given size; its display name
// (":N") once it accepts connections, or "" when it could not be started.
std::string StartXvfb(pid_t& server, int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) {
    return "";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  if (child < 0) {
    close(ready[0]);
    return "";
  }
  server = child;
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd wait = {ready[0], POLLIN, 0};
  while (poll(&wait, 1, 10000) > 0) {
    char c = 0;
    if (read(ready[0], &c, 1) != 1 || c == '\n') {
      break;
    }
    number += c;
  }
  close(ready[0]);
  return number.empty() ? "" : ":" + number;
}

class X11Platform : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = StartXvfb(server_, kScreenWidth, kScreenHeight); }

  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
    display_.clear();
  }

  void SetUp() override {
    if (display_.empty()) {
      GTEST_SKIP() << "Xvfb could not be started";
    }
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("CORVANE_DIALOG_ANSWER");
    platform_.reset(CreateSdlPlatform());
  }

  void TearDown() override { platform_.reset(); }

  Platform& os() { return *platform_; }

  void RegisterOpenGlClass() {
    WindowClass windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.windowProc = QuietProc;
    windowClass.instance = os().GetModuleHandle();
    windowClass.className = "OpenGL";
    ASSERT_NE(os().RegisterClass(windowClass), 0);
  }

  Handle CreateWindow(bool popup, int width, int height) {
    const std::uint32_t style = (popup ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const std::uint32_t exStyle = popup ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    return os().CreateWindowEx(exStyle, "OpenGL", "CorvaneEngine beta by Velisar", style, 0, 0, width, height, kNone,
                               kNone, os().GetModuleHandle());
  }

  // Takes messages until one satisfies `done` or the time is up.
  std::vector<Message> TakeUntil(const std::function<bool(const Message&)>& done,
                                 std::chrono::milliseconds patience = std::chrono::seconds(2)) {
    std::vector<Message> taken;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      Message m;
      if (os().PeekMessage(m)) {
        taken.push_back(m);
        if (done(m)) {
          break;
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return taken;
  }

  static std::string display_;
  static pid_t server_;
  std::unique_ptr<Platform> platform_;
};

std::string X11Platform::display_;
pid_t X11Platform::server_ = -1;

bool IsKey(const Message& m, std::uint32_t message, std::uintptr_t key) {
  return m.message == message && m.wParam == key;
}

TEST_F(X11Platform, FullscreenInTheScreensModeAndBack) {
  DisplayMode mode;
  mode.size = 156;
  mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.pelsWidth = kScreenWidth;
  mode.pelsHeight = kScreenHeight;
  struct DepthCase {
    std::uint32_t bits;
    std::int32_t expected;
  };
  // The 24-bit screen keeps its pixels in 32 bits.
  for (const DepthCase& c : {DepthCase{16, DISP_CHANGE_SUCCESSFUL}, DepthCase{32, DISP_CHANGE_SUCCESSFUL},
                             DepthCase{48, DISP_CHANGE_BADMODE}}) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits");
    mode.bitsPerPel = c.bits;
    EXPECT_EQ(os().ChangeDisplaySettings(&mode, CDS_FULLSCREEN), c.expected);
  }

  // The engine's 640 by 480 is refused unless the server lists it.
  bool listed = false;
  for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
    SDL_DisplayMode offered = {};
    SDL_GetDisplayMode(0, i, &offered);
    listed = listed || (offered.w == 640 && offered.h == 480);
  }
  DisplayMode engineMode = mode;
  engineMode.bitsPerPel = 16;
  engineMode.pelsWidth = 640;
  engineMode.pelsHeight = 480;
  EXPECT_EQ(os().ChangeDisplaySettings(&engineMode, CDS_FULLSCREEN),
            listed ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE);

  mode.bitsPerPel = 16;
  ASSERT_EQ(os().ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  RegisterOpenGlClass();
  const Handle window = CreateWindow(true, kScreenWidth, kScreenHeight);
  ASSERT_NE(window, kNone);
  SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window));
  ASSERT_NE(sdlWindow, nullptr);
  os().ShowWindow(window, SW_SHOW);
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);

  const Handle dc = os().GetDC(window);
  PixelFormatRequest request;
  request.size = 40;
  request.version = 1;
  request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.colorBits = 16;
  request.depthBits = 16;
  ASSERT_TRUE(os().SetPixelFormat(dc, os().ChoosePixelFormat(dc, request), request));
  const Handle context = os().CreateGlContext(dc);
  ASSERT_NE(context, kNone);
  ASSERT_TRUE(os().MakeCurrent(dc, context));
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
  glClearColor(0.0f, 0.0f, 0.3f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_NEAR(pixel[2], 77, 1);
  EXPECT_TRUE(os().SwapBuffers(dc));

  EXPECT_EQ(os().ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_TRUE(os().MakeCurrent(kNone, kNone));
  EXPECT_TRUE(os().DeleteGlContext(context));
  EXPECT_TRUE(os().DestroyWindow(window));

  // With the mode given back, a popup window is no longer fullscreen.
  const Handle windowed = CreateWindow(true, 640, 480);
  ASSERT_NE(windowed, kNone);
  SDL_Window* plain = SDL_GetWindowFromID(static_cast<Uint32>(windowed));
  EXPECT_EQ(SDL_GetWindowFlags(plain) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(X11Platform, RealKeysAndResizesReachTheQueue) {
  if (!CommandExists("xdotool")) {
    GTEST_SKIP() << "xdotool is missing";
  }
  RegisterOpenGlClass();
  const Handle window = CreateWindow(false, 640, 480);
  ASSERT_NE(window, kNone);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(static_cast<Uint32>(window)), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  os().ShowWindow(window, SW_SHOW);
  os().SetForegroundWindow(window);
  os().SetFocus(window);
  TakeUntil([](const Message&) { return false; }, std::chrono::milliseconds(200));  // let the focus arrive

  ASSERT_EQ(std::system("xdotool key Escape"), 0);
  std::vector<Message> taken = TakeUntil([](const Message& m) { return IsKey(m, WM_KEYUP, VK_ESCAPE); });
  ASSERT_GE(taken.size(), 2u);
  EXPECT_TRUE(IsKey(taken[taken.size() - 2], WM_KEYDOWN, VK_ESCAPE));
  EXPECT_TRUE(IsKey(taken.back(), WM_KEYUP, VK_ESCAPE));
  EXPECT_EQ(taken.back().window, window);

  // Alt+F4 arrives as system keys; their default processing closes.
  ASSERT_EQ(std::system("xdotool key alt+F4"), 0);
  taken = TakeUntil([this](const Message& m) {
    if (m.message == WM_SYSKEYDOWN) {
      os().DefWindowProc(m.window, m.message, m.wParam, m.lParam);
    }
    return m.message == WM_CLOSE;
  });
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().message, WM_CLOSE);
  EXPECT_EQ(taken.back().window, window);
  bool sawAlt = false;
  bool sawF4 = false;
  for (const Message& m : taken) {
    sawAlt = sawAlt || IsKey(m, WM_SYSKEYDOWN, VK_MENU);
    sawF4 = sawF4 || IsKey(m, WM_SYSKEYDOWN, VK_F4);
    EXPECT_NE(m.message, WM_KEYDOWN) << "no plain key-down while Alt is held";
  }
  EXPECT_TRUE(sawAlt);
  EXPECT_TRUE(sawF4);

  // A resize from outside, as a window manager would make it.
  ASSERT_EQ(std::system("xdotool getwindowfocus windowsize %1 800 600"), 0);
  taken = TakeUntil([](const Message& m) { return m.message == WM_SIZE && m.lParam == ((600 << 16) | 800); });
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().message, WM_SIZE);
  EXPECT_EQ(taken.back().lParam, (600 << 16) | 800);
}

TEST_F(X11Platform, RealMessageBoxesAnswerWithTheButtonPressed) {
  if (!CommandExists("xdotool") || !CommandExists("xwininfo")) {
    GTEST_SKIP() << "xdotool or xwininfo is missing";
  }
  struct BoxCase {
    const char* caption;
    std::uint32_t type;
    const char* key;
    int expected;
  };
  const BoxCase cases[] = {
      {"Start FullScreen?", MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
      {"Ostrik GL", MB_YESNO | MB_ICONEXCLAMATION, "Escape", IDNO},
      {"SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION, "Return", IDOK},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.caption);
    // Finds the box by its title once it is mapped, focuses it and presses
    // the key, again until the box is gone: a key that arrives before the box
    // is ready for input is lost.
    const std::string press = std::string("seen=0; for i in $(seq 300); do id=$(xwininfo -root -tree | grep -F '\"") +
                              c.caption + "\":' | awk '{print $1}'); if [ -n \"$id\" ]; then seen=1; " +
                              "timeout 5 xdotool windowfocus --sync $id key " + c.key +
                              "; sleep 0.3; elif [ $seen = 1 ]; then exit 0; else sleep 0.05; fi; done; exit 1";
    int pressResult = -1;
    std::thread presser([&] { pressResult = std::system(press.c_str()); });
    int answer = 0;
    const CapturedOutput written =
        OutputOf([&] { answer = os().MessageBox(kNone, "Line one\nline two", c.caption, c.type); });
    presser.join();
    EXPECT_EQ(pressResult, 0);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(written.err, "") << "a shown box writes nothing";
    EXPECT_EQ(written.out, "");
  }
}

// The connection that learns whether the display opens is kept while the
// first box is open; its server may die meanwhile. Whatever then touches that
// connection (here its closing) must not end the process: the X library's
// default reaction to a lost connection is to write "X connection to :N
// broken" and exit with status 1, whatever that connection's exit handler.
TEST(X11HeldDisplay, ItsServerDyingDoesNotEndTheProcess) {
  EXPECT_EXIT(
      {
        pid_t server = -1;
        const std::string display = StartXvfb(server, 640, 480);
        if (display.empty()) std::_Exit(3);
        if (!HoldX11Display(display.c_str())) std::_Exit(4);
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        ReleaseHeldX11Display();
        std::fprintf(stderr, "the process goes on\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^the process goes on\n$");
}

}  // namespace
}  // namespace corvane::platform
