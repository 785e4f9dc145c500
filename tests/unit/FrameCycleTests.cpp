// The frame cycle through the scripted platform: start-up, the quit and
// shutdown paths, Escape, the F1 toggle, the fps line and the camera.
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "PlatformFailureBoxes.h"

namespace corvane::testing {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;

class FrameCycle : public EngineFixture {
 protected:
  window::FrameCycle& Frame() { return Engine().frame; }
  int Init(int answer = IDNO) {
    os.answers.push_back(answer);
    return InitCorvaneEngine();
  }
  // One frame as a caller makes it; returns what it wrote on standard output.
  std::string Render() {
    return StdoutOf([] { cvRender(); });
  }
  std::string Title() { return os.titles.at(os.LiveWindow()); }
};

TEST_F(FrameCycle, InitAsksThenOpensTheWindowAndResetsRunState) {
  // Leftovers of an earlier run are planted first; on a fresh state the checks for zero below
  // would pass even if the start reset nothing.
  Frame().shutdownFlag = 1;
  Frame().quitFlag = 1;
  Frame().camera.eye = Vec3{9, 9, 9};
  Engine().window.keyDown[VK_ESCAPE] = 1;  // still down from a run ended with Escape
  ASSERT_EQ(Init(IDNO), 1);
  ASSERT_FALSE(os.boxes.empty());
  EXPECT_EQ(os.boxes[0].text, "Would You Like To Run In Fullscreen Mode?");
  EXPECT_EQ(os.boxes[0].caption, "Start FullScreen?");
  EXPECT_EQ(os.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(os.Called("CreateWindowEx CorvaneEngine beta by Velisar 640x480 windowed"));
  EXPECT_EQ(Frame().shutdownFlag, 0);
  EXPECT_EQ(Frame().quitFlag, 0);
  EXPECT_EQ(Frame().camera.eye.y, 6.0f);
  EXPECT_EQ(Frame().camera.eye.z, 2.0f);
  EXPECT_EQ(Frame().camera.lookAt.x, 0.0f);
  EXPECT_EQ(Engine().window.keyDown[VK_ESCAPE], 0);
  EXPECT_EQ(cvIsShutdown(), 0);
  // With the queue empty this frame looks at the keys, so an Escape left down would set quitFlag
  // here.
  Render();
  EXPECT_EQ(Frame().quitFlag, 0) << "the new run does not end at once";

  // Yes asks for the fullscreen mode.
  StartOver();
  ASSERT_EQ(Init(IDYES), 1);
  EXPECT_TRUE(os.Called("CreateWindowEx CorvaneEngine beta by Velisar 640x480 popup"));
}

TEST_F(FrameCycle, InitWhileOpenKeepsTheOpenWindow) {
  ASSERT_EQ(Init(), 1);
  const Handle window = Engine().window.window;
  EXPECT_EQ(Init(IDYES), 0);
  EXPECT_EQ(os.boxes.back(), BoxesOf("RegisterClass").back());
  EXPECT_EQ(Engine().window.window, window);
  EXPECT_TRUE(Engine().window.fullscreenMode) << "the flag holds the new answer";
}

TEST_F(FrameCycle, ClosingTheWindowEndsTheRunOverTwoFrames) {
  os.ticks = 5000;
  ASSERT_EQ(Init(), 1);
  Render();  // quiet frame
  EXPECT_EQ(os.swaps, 1);
  os.Post(os.LiveWindow(), WM_CLOSE);
  Render();  // dispatches the close: a quit message is posted, the frame presented
  EXPECT_EQ(os.swaps, 2);
  EXPECT_EQ(Frame().quitFlag, 0);
  Render();  // takes the quit message: nothing presented
  EXPECT_EQ(os.swaps, 2);
  EXPECT_EQ(Frame().quitFlag, 1);
  EXPECT_EQ(cvIsShutdown(), 0);
  EXPECT_EQ(os.windows.size(), 1u);
  Render();  // closes the window
  EXPECT_EQ(cvIsShutdown(), 1);
  EXPECT_TRUE(os.windows.empty());
  EXPECT_TRUE(os.classes.empty());
  EXPECT_EQ(Render(), "Cannot Render!! : Corvane Engine was shutdown\n");
  os.calls.clear();
  EXPECT_EQ(cvShutdown(), 0) << "the quit message's exit code";
  EXPECT_TRUE(os.calls.empty()) << "nothing left to tear down";
}

TEST_F(FrameCycle, EscapeIsSeenOnlyInAQuietFrame) {
  ASSERT_EQ(Init(), 1);
  const Handle w = os.LiveWindow();
  // WM_SIZE packs the height into the high 16 bits of lParam and the width into the low 16. The
  // message is posted ahead of the key to keep the first frame busy: Render 1 takes the size, 2
  // the key, 3 is quiet and sees Escape, 4 shuts down. Frames 1 and 2 present, so swaps stays at
  // 2.
  os.Post(w, WM_SIZE, 0, (480 << 16) | 640);
  os.Post(w, WM_KEYDOWN, VK_ESCAPE);
  Render();
  Render();
  EXPECT_EQ(Frame().quitFlag, 0) << "frames with a message do not look at the keys";
  EXPECT_EQ(os.swaps, 2);
  Render();
  EXPECT_EQ(Frame().quitFlag, 1);
  EXPECT_EQ(os.swaps, 2);
  Render();
  EXPECT_EQ(cvIsShutdown(), 1);
  EXPECT_EQ(cvShutdown(), int(VK_ESCAPE)) << "the wParam of the last message taken";
}

// A key held while frames pass slower than it repeats: two repeats arrive
// during every frame (each F1 repeat with the WM_KEYF1 that Windows posts
// for it), so the queue never runs empty by itself.
TEST_F(FrameCycle, HeldKeyIsSeenWhileItsRepeatsOutrunTheFrames) {
  constexpr std::intptr_t kRepeat = 1 | (std::intptr_t(1) << 30);
  constexpr std::uint32_t kKeyF1 = 0x004D;
  struct Case {
    std::uint8_t key;
    bool withKeyF1;
    bool (*actedOn)(const EngineState&);
  };
  const Case cases[] = {
      {VK_ESCAPE, false, [](const EngineState& s) { return s.frame.quitFlag == 1; }},
      {VK_F1, false, [](const EngineState& s) { return s.window.fullscreenMode; }},
      {VK_F1, true, [](const EngineState& s) { return s.window.fullscreenMode; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << int(c.key) << (c.withKeyF1 ? " with WM_KEYF1" : ""));
    StartOver();
    ASSERT_EQ(Init(IDNO), 1);
    os.Post(os.LiveWindow(), WM_KEYDOWN, c.key, 1);
    int frames = 0;
    while (frames < 10 && !c.actedOn(Engine())) {
      Render();
      ++frames;
      for (int i = 0; i < 2; ++i) {
        os.Post(os.LiveWindow(), WM_KEYDOWN, c.key, kRepeat);
        if (c.withKeyF1) os.Post(os.LiveWindow(), kKeyF1);
      }
    }
    EXPECT_LE(frames, 2) << "acted on in the first frame that finds only the key's repeats waiting";
  }
}

// Repeats of a key that the key table does not hold down, and repeats for
// the caller's own windows, are messages like any other: one per frame.
TEST_F(FrameCycle, OtherRepeatsAreHandledOnePerFrame) {
  constexpr std::intptr_t kRepeat = 1 | (std::intptr_t(1) << 30);
  ASSERT_EQ(Init(IDNO), 1);
  const Handle w = os.LiveWindow();
  const Handle other = w + 100;
  os.Post(w, WM_KEYDOWN, VK_ESCAPE, kRepeat);
  os.Post(other, WM_KEYDOWN, VK_ESCAPE, kRepeat);
  Render();
  EXPECT_EQ(Engine().window.keyDown[VK_ESCAPE], 1) << "the first repeat sets the key table";
  EXPECT_EQ(os.queue.size(), 1u) << "the other window's repeat waits for the next frame";
  Render();
  EXPECT_TRUE(os.queue.empty());
  EXPECT_EQ(Frame().quitFlag, 0) << "both frames had a message";
  Render();
  EXPECT_EQ(Frame().quitFlag, 1);
}

TEST_F(FrameCycle, F1ReopensTheWindowInTheOtherMode) {
  ASSERT_EQ(Init(IDNO), 1);
  os.Post(os.LiveWindow(), WM_KEYDOWN, VK_F1);
  Render();
  // Taken after the key is dispatched but before the toggle, so that the handle can be compared
  // with the new window's.
  const Handle first = os.LiveWindow();
  // Any nonzero value does: it stands for a list built in the old context, and the toggle must
  // reset it to 0.
  Engine().draw.sphereList = 4;
  Render();  // quiet: presents, then toggles
  // No key-up message is posted here, so it is the toggle itself that clears the key.
  EXPECT_EQ(Engine().window.keyDown[VK_F1], 0);
  EXPECT_NE(os.LiveWindow(), first);
  EXPECT_EQ(os.windows.size(), 1u);
  EXPECT_EQ(Title(), "CorvaneEngine beta by Velisar T");
  EXPECT_TRUE(os.Called("CreateWindowEx CorvaneEngine beta by Velisar T 640x480 popup"));
  EXPECT_TRUE(Engine().window.fullscreenMode);
  EXPECT_EQ(Engine().draw.sphereList, 0u) << "the list died with the old context";

  // Back to windowed: the display mode is restored and the cursor shown first.
  os.Post(os.LiveWindow(), WM_KEYDOWN, VK_F1);
  Render();
  // Cleared between the two frames so that the indexes below count from the start of the toggling
  // frame.
  os.calls.clear();
  Render();
  ASSERT_GE(os.calls.size(), 4u);
  EXPECT_EQ(os.calls[0], "PeekMessage");
  EXPECT_EQ(os.calls[1], "SwapBuffers");
  EXPECT_EQ(os.calls[2], "ChangeDisplaySettings restore");
  EXPECT_EQ(os.calls[3], "ShowCursor show");
  EXPECT_TRUE(os.Called("CreateWindowEx CorvaneEngine beta by Velisar T 640x480 windowed"));
  // ShowCursor moves a counter rather than setting a state, so each hide needs its matching show;
  // 0 means they balance.
  EXPECT_EQ(os.cursorCounter, 0);
  EXPECT_EQ(cvIsShutdown(), 0);
}

TEST_F(FrameCycle, FailedToggleRunsOnWithoutAWindowUntilShutdown) {
  ASSERT_EQ(Init(IDNO), 1);
  os.failing.insert("ChangeDisplaySettings");  // fullscreen refused, fallback answered No
  os.Post(os.LiveWindow(), WM_KEYDOWN, VK_F1);
  Render();
  Render();
  EXPECT_EQ(os.boxes.back(), BoxesOf("ChangeDisplaySettings").back());
  EXPECT_TRUE(os.windows.empty());
  EXPECT_EQ(os.classes.count("OpenGL"), 1u);
  const int swaps = os.swaps;
  Render();
  EXPECT_EQ(os.swaps, swaps) << "nothing to present to";
  EXPECT_EQ(cvIsShutdown(), 0);
  cvShutdown();
  EXPECT_TRUE(os.classes.empty()) << "shutdown unregisters the class left behind";
  EXPECT_EQ(cvIsShutdown(), 1);
  // A later start opens a window again.
  os.failing.clear();
  EXPECT_EQ(Init(IDNO), 1);
  EXPECT_EQ(os.windows.size(), 1u);
}

TEST_F(FrameCycle, EscapeAndF1InOneQuietFrame) {
  ASSERT_EQ(Init(IDNO), 1);
  // Setting the key table directly skips the messages, so the very first Render is quiet. Escape
  // suppresses the present but not the F1 handling: the window is reopened under its new title,
  // and the next frame closes it.
  Engine().window.keyDown[VK_ESCAPE] = 1;
  Engine().window.keyDown[VK_F1] = 1;
  Render();
  EXPECT_EQ(Frame().quitFlag, 1);
  EXPECT_EQ(os.swaps, 0);
  EXPECT_EQ(Title(), "CorvaneEngine beta by Velisar T");
  Render();
  EXPECT_EQ(cvIsShutdown(), 1);
  EXPECT_TRUE(os.windows.empty());
}

TEST_F(FrameCycle, ShutdownBeforeAnyStart) {
  EXPECT_EQ(cvIsShutdown(), 0);
  EXPECT_EQ(cvShutdown(), 0);
  EXPECT_EQ(os.calls, (Strings{"ChangeDisplaySettings restore", "ShowCursor show", "UnregisterClass OpenGL",
                               "MessageBox SHUTDOWN ERROR"}));
  EXPECT_EQ(os.boxes, BoxesOf("UnregisterClass"));
  EXPECT_EQ(cvIsShutdown(), 1);
  os.calls.clear();
  EXPECT_EQ(cvShutdown(), 0);
  EXPECT_TRUE(os.calls.empty());
  // Rendering after a caller's shutdown still runs the frame steps.
  os.Post(kNone, WM_QUIT, 7);
  Render();
  EXPECT_EQ(Frame().quitFlag, 1);
  EXPECT_EQ(cvShutdown(), 7);
}

// A frame is counted after the check for a full second, so it belongs to the next line. At 2500
// the count holds the frames at 1500, 1600, 2000 and 2499, hence 4; at 2499 only 999 ms have
// passed and nothing is printed.
TEST_F(FrameCycle, FpsLineCountsFramesOncePerSecondAcrossTheTickWrap) {
  struct Step {
    std::uint32_t tick;
    const char* printed;
  };
  // The window starts at tick 0: the first frame of the process prints 0.
  const Step steps[] = {
      {1500, "fps 0\n"}, {1600, ""}, {2000, ""}, {2499, ""}, {2500, "fps 4\n"}, {2600, ""},
  };
  for (const Step& s : steps) {
    os.ticks = s.tick;
    EXPECT_EQ(Render(), s.printed) << s.tick;
  }
  // Unsigned subtraction carries the window across the wrap: 0x2E8 - 0xFFFFFF00 is 0x3E8, or 1000.
  // The frame at 0x100 raises the planted 3 to the 4 printed.
  Frame().clock.fpsWindowStartTick = 0xFFFFFF00u;
  Frame().clock.framesCounted = 3;
  os.ticks = 0x00000100u;  // 512 ms later, across the wrap
  EXPECT_EQ(Render(), "");
  os.ticks = 0x000002E8u;  // 1000 ms later
  EXPECT_EQ(Render(), "fps 4\n");
}

TEST_F(FrameCycle, CameraMovesByRatesScaledWithTheFrameTime) {
  std::string out = StdoutOf([] { EXPECT_EQ(cvIncCameraPos(1, 2, 3), 1); });
  EXPECT_EQ(out, "Campos3 x0.000000y2.000000z3.000000 c2-0.000000 ms-0.000000") << "no frame yet";

  ASSERT_EQ(Init(), 1);
  os.ticks = 20000;
  cvBeginScene();
  EXPECT_EQ(Frame().clock.elapsedMs, 20000u) << "the first frame spans the whole tick count";
  // cvRender stores the tick that the next cvBeginScene subtracts; without this call the second
  // frame would span 20250 ms instead of 250.
  Render();
  os.ticks = 20250;
  cvBeginScene();
  EXPECT_EQ(Frame().clock.elapsedMs, 250u);
  out = StdoutOf([] {
    cvIncCameraPos(4, -8, 2);
    cvIncCameraPos(0, 0, 0);
  });
  // 250 ms give the factor 0.025, so x moves by 4 * 0.025 = 0.1 and z goes from 2 to 2.05. The
  // trace mixes kinds of values: x and c2 are the eye's new x and z, while y and z are the
  // arguments as passed. That is why the second call, all zeros, still prints 0.1 and 2.05.
  EXPECT_EQ(out,
            "Campos3 x0.100000y-8.000000z2.000000 c2-2.050000 ms-0.025000"
            "Campos3 x0.100000y0.000000z0.000000 c2-2.050000 ms-0.025000");
  // 6 - 8 * 0.025 = 5.8; the call with zeros leaves it there.
  EXPECT_FLOAT_EQ(Frame().camera.eye.y, 5.8f);

  EXPECT_EQ(cvSetCameraPos(1, 2, 3), 1);
  EXPECT_EQ(cvSetCameraLookAt(4, 5, 6), 1);
  EXPECT_EQ(Frame().camera.eye.x, 1.0f);
  EXPECT_EQ(Frame().camera.lookAt.z, 6.0f);
}

TEST_F(FrameCycle, QuitFrameLeavesThePreviousFrameTick) {
  ASSERT_EQ(Init(), 1);
  os.ticks = 1000;
  cvBeginScene();
  Render();
  os.PostQuitMessage(0);
  os.ticks = 1100;
  cvBeginScene();
  Render();  // takes the quit message
  os.ticks = 1200;
  cvBeginScene();
  Render();  // the quit path: shuts down
  // The frame that takes the quit message still stores its tick, 1100, but the one that shuts down
  // does not store 1200. The next frame therefore measures 1300 - 1100 = 200 ms.
  EXPECT_EQ(Frame().clock.previousFrameTick, 1100u);
  os.ticks = 1300;
  cvBeginScene();
  EXPECT_EQ(Frame().clock.elapsedMs, 200u);
}

}  // namespace
}  // namespace corvane::testing
