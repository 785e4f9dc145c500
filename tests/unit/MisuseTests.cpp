// Calls that do nothing useful as made are said on standard error, one line
// naming the export and what to do; the result, the trace on standard output
// and the world stay as they would be without the line.
#include <ode/ode.h>

#include <algorithm>
#include <functional>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"

namespace corvane::testing {
namespace {

using namespace platform;

struct MisuseCase {
  const char* what;
  std::function<void()> before;  // the calls that lead up to the misuse (their output is dropped)
  std::function<int()> call;
  int result;        // the specified result
  std::string line;  // the one line on standard error, without its line break
};

class Misuse : public EngineFixture {
 protected:
  // The call, made after `before`: its result, standard output and error.
  struct Outcome {
    int result = 0;
    std::string out;
    std::string err;
  };
  Outcome Make(const MisuseCase& c) {
    StderrOf([&] { StdoutOf(c.before); });
    Outcome o;
    o.err = StderrOf([&] { o.out = StdoutOf([&] { o.result = c.call(); }); });
    return o;
  }

  void Expect(const MisuseCase& c) {
    SCOPED_TRACE(c.what);
    const Outcome said = Make(c);
    EXPECT_EQ(said.result, c.result);
    EXPECT_EQ(said.err, c.line + "\n");
    // Made once more: said again, or (notes said once) not; either way the
    // same result.
    StartOver();
    const Outcome again = Make(c);
    EXPECT_EQ(again.result, said.result);
    EXPECT_EQ(again.out, said.out) << "the trace is the same as without the note";
  }
};

TEST_F(Misuse, PhysicsCallsThatDoNothingSayWhy) {
  const MisuseCase cases[] = {
      {"ground before the world", [] {}, [] { return cvCreateGround(); }, 1,
       "cvCreateGround: called before cvInitPhysics: there is no world, no ground is made; call cvInitPhysics first"},
      {"force on a slot never filled",
       [] {
         cvInitPhysics();
         cvCreateObj(0, 0, 0, 3, 0, 0, 1, 0, 1, 1, 1);
       },
       [] { return cvAddForce(5, 1, 0, 0); }, 1,
       "cvAddForce: slot 5 holds no object, nothing is pushed; use a slot index that cvCreateObj or cvCreateObjEx "
       "returned"},
      {"forcex with one object (slot 0) only",
       [] {
         cvInitPhysics();
         cvCreateObj(0, 0, 0, 3, 0, 0, 1, 0, 1, 1, 1);
       },
       [] { return cvAddForcex(0, 1, 0, 0); }, 1,
       "cvAddForcex: slot 1 holds no object, nothing is pushed; use a slot index that cvCreateObj or cvCreateObjEx "
       "returned"},
      {"force before the world", [] {}, [] { return cvAddForce(0, 1, 0, 0); }, 1,
       "cvAddForce: slot 0 holds no object, nothing is pushed; use a slot index that cvCreateObj or cvCreateObjEx "
       "returned"},
  };
  for (const MisuseCase& c : cases) {
    StartOver();
    Expect(c);
  }
  // Nothing was made or pushed: the world has no ground and slot 0 no force.
  StartOver();
  StderrOf([this] {
    StdoutOf([] {
      cvCreateGround();
      cvInitPhysics();
      cvCreateObj(0, 0, 0, 3, 0, 0, 1, 0, 1, 1, 1);
    });
  });
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), 1) << "only the box: the early ground was never made";
  StderrOf([this] { StdoutOf([] { cvAddForce(7, 5, 5, 5); }); });
  const dReal* force = dBodyGetForce(Engine().objects.slots[0].body);
  EXPECT_EQ(force[0] + force[1] + force[2], 0.0);
}

TEST_F(Misuse, WindowCallsBeforeInitSayItOncePerExport) {
  const std::string before = ": called before InitCorvaneEngine: ";
  const std::string first = "; call InitCorvaneEngine first";
  const std::string camera = "InitCorvaneEngine sets the camera back to eye (0, 6, 2), look-at (0, 0, 0)";
  struct WindowCase {
    const char* exportName;
    std::function<int()> call;
    std::string consequence;
  };
  const WindowCase cases[] = {
      {"cvBeginScene", [] { return cvBeginScene(); }, "there is no window, the frame draws nothing"},
      {"cvDrawGround", [] { return cvDrawGround(); }, "there is no window, nothing is drawn"},
      {"cvDrawObjs", [] { return cvDrawObjs(); }, "there is no window, nothing is drawn"},
      {"cvRender", [] { return cvRender(); }, "there is no window, nothing is presented"},
      {"cvShutdown", [] { return cvShutdown(); },
       "there is no window to close, the engine is only marked as shut down"},
      {"cvSetCameraPos", [] { return cvSetCameraPos(1, 2, 3); }, camera},
      {"cvSetCameraLookAt", [] { return cvSetCameraLookAt(3, 2, 1); }, camera},
      {"cvIncCameraPos", [] { return cvIncCameraPos(1, 2, 3); }, camera},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.exportName);
    // The result and trace the call gives with its note silenced.
    StartOver();
    Engine().notes.started = true;
    int quietResult = 0;
    std::string quietOut;
    const std::string quietErr = StderrOf([&] { quietOut = StdoutOf([&] { quietResult = c.call(); }); });
    EXPECT_EQ(quietErr, "");

    StartOver();
    int result = 0;
    std::string out;
    const std::string err = StderrOf([&] { out = StdoutOf([&] { result = c.call(); }); });
    EXPECT_EQ(err, c.exportName + before + c.consequence + first + "\n");
    EXPECT_EQ(result, quietResult);
    EXPECT_EQ(out, quietOut);
    // Once per export: the second call says nothing.
    EXPECT_EQ(StderrOf([&] { StdoutOf([&] { c.call(); }); }), "");
  }
  // After an InitCorvaneEngine, failed or not, nothing is said.
  StartOver();
  os.failing.insert("RegisterClass");
  StderrOf([&] { EXPECT_EQ(InitCorvaneEngine(), 0); });
  for (const WindowCase& c : cases) {
    EXPECT_EQ(StderrOf([&] { StdoutOf([&] { c.call(); }); }), "") << c.exportName;
  }
}

TEST_F(Misuse, SecondInitWhileTheWindowIsOpenSaysToShutDownFirst) {
  const MisuseCase c{"second InitCorvaneEngine",
                     [this] {
                       os.answers.push_back(IDNO);
                       InitCorvaneEngine();
                       os.answers.push_back(IDNO);
                     },
                     [] { return InitCorvaneEngine(); }, 0,
                     "InitCorvaneEngine: a window is already open, so this call fails (result 0) and the open window "
                     "stays in use; call cvShutdown before starting again"};
  const Outcome o = Make(c);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.err, c.line + "\n");
  EXPECT_NE(Engine().window.window, kNone) << "the open window stays";
  // After cvShutdown a new start is fine and silent.
  StdoutOf([] { cvShutdown(); });
  os.answers.push_back(IDNO);
  EXPECT_EQ(StderrOf([] { EXPECT_EQ(InitCorvaneEngine(), 1); }), "");
}

TEST_F(Misuse, ARunInTheDocumentedOrderSaysNothing) {
  const std::string err = StderrOf([this] {
    StdoutOf([this] {
      os.answers.push_back(IDNO);
      ASSERT_EQ(InitCorvaneEngine(), 1);
      cvInitPhysics();
      cvCreateGround();
      cvSetObjSize(1, 1, 1);
      const int slot = cvCreateObjEx(0);
      cvSetCameraPos(0, 8, 3);
      for (int frame = 0; frame < 3; ++frame) {
        cvIsShutdown();
        cvBeginScene();
        cvDrawGround();
        cvDrawObjs();
        cvRender();
        cvAddForce(slot, 0, 0, 1);
        cvSimulationStep(0);
      }
      cvShutdown();
      cvShutdown();
    });
  });
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace corvane::testing
