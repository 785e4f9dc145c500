// Every platform operation that can fail, failed through the scripted
// double, while InitCorvaneEngine opens the window and while the F1 toggle
// re-opens it: the user is told why in the exact texts and order, the
// engine keeps running without a window (frames, physics), and once the
// platform works again a later InitCorvaneEngine opens a window.
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "PlatformFailureBoxes.h"
#include "WorldInvariants.h"

namespace corvane::testing {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;

const char* const kQuestion = "Would You Like To Run In Fullscreen Mode?";

// The teardown's releases, and their boxes, each for one failing release, in
// the order shown.
const Strings kAllTeardownFailures = StepsOf(TeardownFailures());
const Strings kAllTeardownBoxes = TextsOf(BoxesOfSteps(kAllTeardownFailures));

// The texts that a failing step shows.
Strings TextsOfStep(const std::string& step) { return TextsOf(BoxesOf(step)); }

struct Fault {
  const char* name;
  Strings failing;
  bool fullscreen;  // the mode that the opening asks for
  Strings boxes;    // the texts shown by the opening (the toggle: closing and opening), in order
  bool opens;       // the window opens all the same
};

Strings Joined(Strings first, const Strings& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Every failable operation of the opening alone, and every release of the
// teardown that a failed opening runs.
std::vector<Fault> InitFaults() {
  return {
      {"class registration", {"RegisterClass"}, false, TextsOfStep("RegisterClass"), false},
      {"display mode refused, answered No",
       {"ChangeDisplaySettings"},
       true,
       TextsOfStep("ChangeDisplaySettings"),
       false},
      {"window", {"CreateWindowEx"}, false, TextsOfStep("CreateWindowEx"), false},
      {"device context", {"GetDC"}, false, TextsOfStep("GetDC"), false},
      {"device context, fullscreen", {"GetDC"}, true, TextsOfStep("GetDC"), false},
      {"pixel format choice", {"ChoosePixelFormat"}, false, TextsOfStep("ChoosePixelFormat"), false},
      {"pixel format", {"SetPixelFormat"}, false, TextsOfStep("SetPixelFormat"), false},
      {"GL context", {"CreateGlContext"}, false, TextsOfStep("CreateGlContext"), false},
      {"making the context current", {"MakeCurrent"}, false, TextsOfStep("MakeCurrent"), false},
      {"making current, and every release after it", Joined(kAllTeardownFailures, {"MakeCurrent"}), true,
       Joined(kAllTeardownBoxes, TextsOfStep("MakeCurrent")), false},
      {"releases only: the opening needs none", kAllTeardownFailures, false, {}, true},
  };
}

// The toggle closes the old window first: its releases fail there. A class
// that could not be unregistered then cannot be registered again.
std::vector<Fault> ToggleFaults() {
  const Strings releasesButClass(kAllTeardownFailures.begin(), kAllTeardownFailures.end() - 1);
  const Strings releaseBoxesButClass(kAllTeardownBoxes.begin(), kAllTeardownBoxes.end() - 1);
  return {
      {"class registration", {"RegisterClass"}, true, TextsOfStep("RegisterClass"), false},
      {"display mode refused, answered No",
       {"ChangeDisplaySettings"},
       true,
       TextsOfStep("ChangeDisplaySettings"),
       false},
      {"window", {"CreateWindowEx"}, true, TextsOfStep("CreateWindowEx"), false},
      {"device context", {"GetDC"}, true, TextsOfStep("GetDC"), false},
      {"device context, back to windowed", {"GetDC"}, false, TextsOfStep("GetDC"), false},
      {"pixel format choice", {"ChoosePixelFormat"}, true, TextsOfStep("ChoosePixelFormat"), false},
      {"pixel format", {"SetPixelFormat"}, false, TextsOfStep("SetPixelFormat"), false},
      {"GL context", {"CreateGlContext"}, true, TextsOfStep("CreateGlContext"), false},
      {"making the context current", {"MakeCurrent"}, false, TextsOfStep("MakeCurrent"), false},
      {"every release of the old window but the class's", releasesButClass, true, releaseBoxesButClass, true},
      {"every release of the old window", kAllTeardownFailures, true,
       Joined(kAllTeardownBoxes, TextsOfStep("RegisterClass")), false},
  };
}

bool FailsARelease(const Fault& f) {
  for (const std::string& op : f.failing) {
    for (const std::string& release : kAllTeardownFailures) {
      if (op == release) return true;
    }
  }
  return false;
}

class PlatformFaults : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StdoutOf([] {
      cvInitPhysics();
      cvCreateGround();
      cvCreateObj(0, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1);
    });
  }

  Strings BoxTextsFrom(std::size_t first) const {
    const Strings all = os.BoxTexts();
    return Strings(all.begin() + static_cast<long>(std::min(first, all.size())), all.end());
  }

  // Frames as a caller runs them; the engine must take each in its stride.
  void RunFrames(int count) {
    StdoutOf([&] {
      for (int i = 0; i < count && cvIsShutdown() == 0; ++i) {
        cvBeginScene();
        cvDrawGround();
        cvDrawObjs();
        cvRender();
        cvSimulationStep(0);
        cvSimulationStep(0);
      }
    });
  }

  // Nothing is left of the `which` window; where the platform refused a
  // release, what it kept is its own.
  void ExpectNothingLeftOf(const Fault& f, const char* which) {
    if (FailsARelease(f)) return;
    EXPECT_EQ(hardening::CheckWindow(os), "") << "nothing of the " << which << " window is left";
    if (!f.opens) {
      EXPECT_EQ(os.currentContext, kNone);
    }
  }

  // Runs on without a window, then ends the run with the platform working
  // again; a new InitCorvaneEngine must open a window.
  void ExpectRunsOnAndOpensAgain(const std::string& name) {
    const dReal heightBefore = dBodyGetPosition(Engine().objects.slots[0].body)[2];
    RunFrames(30);
    EXPECT_EQ(cvIsShutdown(), 0) << name;
    EXPECT_LT(dBodyGetPosition(Engine().objects.slots[0].body)[2], heightBefore) << name << ": the world stood still";
    EXPECT_EQ(hardening::CheckWorld(), "") << name;

    os.failing.clear();
    StdoutOf([] { cvShutdown(); });
    EXPECT_EQ(os.classes.count("OpenGL"), 0u) << name << ": the shutdown leaves no class behind";
    const std::size_t windowsBefore = os.windows.size();
    os.answers.push_back(IDNO);
    EXPECT_EQ(InitCorvaneEngine(), 1) << name;
    EXPECT_EQ(os.windows.size(), windowsBefore + 1) << name;
    EXPECT_NE(os.currentContext, kNone) << name;
    EXPECT_EQ(os.titles.at(Engine().window.window), "CorvaneEngine beta by Velisar") << name;
    RunFrames(3);
    EXPECT_GT(os.swaps, 0) << name << ": the new window presents frames";
  }
};

TEST_F(PlatformFaults, InitCorvaneEngineTellsWhyAndTheEngineRunsOnWithoutAWindow) {
  for (const Fault& f : InitFaults()) {
    SCOPED_TRACE(f.name);
    os = ScriptedPlatform{};
    SetUp();
    os.failing.insert(f.failing.begin(), f.failing.end());
    os.answers = {f.fullscreen ? IDYES : IDNO, IDNO};
    EXPECT_EQ(InitCorvaneEngine(), f.opens ? 1 : 0);
    EXPECT_EQ(os.BoxTexts(), Joined({kQuestion}, f.boxes));
    if (!f.opens) {
      EXPECT_EQ(Engine().window.window, kNone);
      EXPECT_EQ(Engine().window.renderContext, kNone);
    }
    ExpectNothingLeftOf(f, "failed");
    EXPECT_FALSE(os.displayModeChanged) << "the display is back in its own mode";
    ExpectRunsOnAndOpensAgain(f.name);
  }
}

TEST_F(PlatformFaults, TheF1ToggleTellsWhyAndTheEngineRunsOnWithoutAWindow) {
  for (const Fault& f : ToggleFaults()) {
    SCOPED_TRACE(f.name);
    os = ScriptedPlatform{};
    SetUp();
    // Opened in the other mode, so that the toggle goes to the one tested.
    os.answers = {f.fullscreen ? IDNO : IDYES};
    ASSERT_EQ(InitCorvaneEngine(), 1);
    RunFrames(2);
    os.Post(os.LiveWindow(), WM_KEYDOWN, VK_F1);
    RunFrames(1);  // takes the key message
    const std::size_t shown = os.boxes.size();
    os.failing.insert(f.failing.begin(), f.failing.end());
    os.answers = {IDNO};  // to the fallback question, when the mode is refused
    RunFrames(1);         // quiet: presents, then toggles
    EXPECT_EQ(Engine().window.keyDown[VK_F1], 0);
    EXPECT_EQ(BoxTextsFrom(shown), f.boxes);
    EXPECT_EQ(Engine().window.fullscreenMode, f.fullscreen);
    if (f.opens) {
      EXPECT_EQ(os.titles.at(Engine().window.window), "CorvaneEngine beta by Velisar T");
    } else {
      EXPECT_EQ(Engine().window.window, kNone);
      EXPECT_EQ(Engine().window.renderContext, kNone);
    }
    ExpectNothingLeftOf(f, "old");
    ExpectRunsOnAndOpensAgain(f.name);
  }
}

}  // namespace
}  // namespace corvane::testing
