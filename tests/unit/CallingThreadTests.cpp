// Calls from a thread that does not own the engine: refused with their
// neutral result, one line each on standard error naming the function and
// both threads, and nothing changed; and the engine handed from one thread to
// another by InitCorvaneEngine.
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"

namespace corvane::testing {
namespace {

using namespace platform;

struct ForeignCall {
  const char* name;
  std::function<int()> call;
  int refused;  // the result of the refused call
};

// Every export but the do-nothing cvCreateBox, with its result when refused.
std::vector<ForeignCall> EveryGuardedCall() {
  return {
      {"InitCorvaneEngine", [] { return InitCorvaneEngine(); }, 0},
      {"cvSetObjPosx", [] { return cvSetObjPosx(1.0f); }, 1},
      {"cvInitPhysics", [] { return cvInitPhysics(); }, 1},
      {"cvCreateGround", [] { return cvCreateGround(); }, 1},
      {"cvSetDensity", [] { return cvSetDensity(2.0f); }, 0},
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
      {"cvSetObjRot", [] { return cvSetObjRot(0.0f, 0.0f, 1.0f, 0.5f); }, 0},
      {"cvSetObjSize", [] { return cvSetObjSize(1.0f, 1.0f, 1.0f); }, 0},
      {"cvCreateObjEx", [] { return cvCreateObjEx(CV_SHAPE_BOX); }, -1},
      {"cvCreateObj", [] { return cvCreateObj(CV_SHAPE_SPHERE, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1); }, -1},
      {"cvAddForce", [] { return cvAddForce(0, 0.0f, 0.0f, 100.0f); }, 0},
      {"cvAddForcex", [] { return cvAddForcex(7, 0.0f, 0.0f, 100.0f); }, 0},
      {"cvSimulationStep", [] { return cvSimulationStep(0); }, 0},
      {"cvIsShutdown", [] { return cvIsShutdown(); }, 1},
      {"cvBeginScene", [] { return cvBeginScene(); }, 1},
      {"cvDrawGround", [] { return cvDrawGround(); }, 0},
      {"cvDrawObjs", [] { return cvDrawObjs(); }, 1},
      {"cvDSetColor", [] { return cvDSetColor(1.0f, 0.0f, 0.0f); }, 0},
      {"cvRender", [] { return cvRender(); }, 0},
      {"cvSetCameraPos", [] { return cvSetCameraPos(5.0f, 5.0f, 5.0f); }, 0},
      {"cvSetCameraLookAt", [] { return cvSetCameraLookAt(1.0f, 1.0f, 1.0f); }, 0},
      {"cvIncCameraPos", [] { return cvIncCameraPos(1.0f, 1.0f, 1.0f); }, 0},
      {"cvShutdown", [] { return cvShutdown(); }, 0},
  };
}

std::string Number(pid_t thread) { return std::to_string(static_cast<long long>(thread)); }

class CallingThreads : public EngineFixture {
 protected:
  // Runs `body` on a new thread and waits for it; returns that thread's number.
  static pid_t OnOtherThread(const std::function<void()>& body) {
    pid_t number = 0;
    std::thread other([&] {
      number = gettid();
      body();
    });
    other.join();
    return number;
  }

  // The state that a refused call must leave alone.
  struct Snapshot {
    std::size_t platformCalls;
    int swaps;
    int fillCount;
    float eyeX;
    float lookAtX;
    std::int32_t shutdownFlag;
    float red;
    bool operator==(const Snapshot& o) const {
      return platformCalls == o.platformCalls && swaps == o.swaps && fillCount == o.fillCount && eyeX == o.eyeX &&
             lookAtX == o.lookAtX && shutdownFlag == o.shutdownFlag && red == o.red;
    }
  };
  Snapshot Take() const {
    const EngineState& s = Engine();
    return {os.calls.size(),      os.swaps,        s.objects.fillCount, s.frame.camera.eye.x, s.frame.camera.lookAt.x,
            s.frame.shutdownFlag, s.draw.color.red};
  }

  // One frame as a caller makes it.
  void Frame() {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
    cvRender();
    cvSimulationStep(0);
  }
};

TEST_F(CallingThreads, EveryCallFromAnotherThreadIsRefusedOnceWithItsNeutralResult) {
  const pid_t owner = gettid();
  std::string out = StdoutOf([&] {
    ASSERT_EQ(InitCorvaneEngine(), 1);
    cvInitPhysics();
    cvCreateGround();
    ASSERT_EQ(cvCreateObj(CV_SHAPE_BOX, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1), 0);
    Frame();
  });
  const Snapshot before = Take();

  std::vector<int> results;
  std::string written;
  pid_t other = 0;
  out = StdoutOf([&] {
    written = StderrOf([&] {
      other = OnOtherThread([&] {
        // Each call twice: the second is refused without a second line.
        for (int round = 0; round < 2; ++round) {
          for (const ForeignCall& c : EveryGuardedCall()) results.push_back(c.call());
        }
      });
    });
  });
  EXPECT_EQ(out, "") << "a refused call traces nothing";
  EXPECT_TRUE(Take() == before) << "a refused call changes nothing";

  const std::vector<ForeignCall> calls = EveryGuardedCall();
  ASSERT_EQ(results.size(), 2 * calls.size());
  std::string expected;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(results[i], calls[i].refused) << calls[i].name;
    EXPECT_EQ(results[i + calls.size()], calls[i].refused) << calls[i].name << ", again";
    if (std::string(calls[i].name) == "InitCorvaneEngine") {
      expected += std::string(calls[i].name) + ": refused: called on thread " + Number(other) + " while thread " +
                  Number(owner) +
                  " has the engine's window open or is inside a call; that thread closes the window with "
                  "cvShutdown\n";
    } else {
      expected += std::string(calls[i].name) + ": refused: called on thread " + Number(other) +
                  "; the engine belongs to thread " + Number(owner) +
                  ", the one that called InitCorvaneEngine (or, before that, the first to call the engine)\n";
    }
  }
  EXPECT_EQ(written, expected);

  // The owner goes on as before.
  StdoutOf([&] {
    Frame();
    EXPECT_EQ(cvIsShutdown(), 0);
    EXPECT_EQ(cvShutdown(), 0);
  });
  EXPECT_EQ(os.swaps, before.swaps + 1);
  EXPECT_EQ(Engine().window.window, kNone);
}

TEST_F(CallingThreads, InitOnASecondThreadThenFramesOnTheFirst) {
  const pid_t first = gettid();
  // The second thread opens the window and stays alive until told to close it.
  std::promise<int> opened;
  std::promise<void> close;
  std::promise<int> closed;
  pid_t second = 0;
  std::thread other([&] {
    second = gettid();
    opened.set_value(InitCorvaneEngine());
    close.get_future().wait();
    closed.set_value(cvShutdown());
  });
  ASSERT_EQ(opened.get_future().get(), 1);
  const Handle window = Engine().window.window;
  ASSERT_NE(window, kNone);
  const Snapshot before = Take();

  // The first thread's frames are refused: its loop ends at once, and the
  // window of the second thread is left as it is.
  std::string written = StderrOf([&] {
    StdoutOf([&] {
      int frames = 0;
      while (cvIsShutdown() == 0 && frames < 10) {
        Frame();
        ++frames;
      }
      EXPECT_EQ(frames, 0);
      Frame();
      EXPECT_EQ(InitCorvaneEngine(), 0);
      EXPECT_EQ(cvShutdown(), 0);
    });
  });
  EXPECT_TRUE(Take() == before);
  EXPECT_EQ(Engine().window.window, window);
  const std::string owner = "; the engine belongs to thread " + Number(second) + ",";
  for (const char* name :
       {"cvIsShutdown", "cvBeginScene", "cvDrawGround", "cvDrawObjs", "cvRender", "cvSimulationStep", "cvShutdown"}) {
    EXPECT_NE(written.find(std::string(name) + ": refused: called on thread " + Number(first) + owner),
              std::string::npos)
        << name << " in:\n"
        << written;
  }
  EXPECT_NE(written.find("InitCorvaneEngine: refused: called on thread " + Number(first) + " while thread " +
                         Number(second) + " has the engine's window open"),
            std::string::npos)
      << written;

  // Once the second thread has closed its window, the first takes the engine
  // over with its own InitCorvaneEngine, and its frames run.
  close.set_value();
  EXPECT_EQ(closed.get_future().get(), 0);
  other.join();
  EXPECT_EQ(Engine().window.window, kNone);
  StdoutOf([&] {
    ASSERT_EQ(InitCorvaneEngine(), 1);
    EXPECT_EQ(cvIsShutdown(), 0);
    EXPECT_EQ(cvInitPhysics(), 1);
    Frame();
  });
  EXPECT_EQ(os.swaps, before.swaps + 1);
}

TEST_F(CallingThreads, AThreadWithoutAWindowHandsTheEngineToTheOneThatOpensIt) {
  // Physics alone: the first thread to call the engine owns it.
  StdoutOf([] {
    cvInitPhysics();
    cvCreateGround();
  });
  const pid_t first = gettid();
  int opened = 0;
  int spawned = 0;
  const pid_t second = OnOtherThread([&] {
    StdoutOf([&] {
      opened = InitCorvaneEngine();
      spawned = cvCreateObj(CV_SHAPE_BOX, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);
      cvShutdown();
    });
  });
  EXPECT_EQ(opened, 1) << "no window was open: the engine changes hands";
  EXPECT_EQ(spawned, 0);
  // The first thread is refused from now on.
  const std::string written = StderrOf([] { EXPECT_EQ(cvSimulationStep(0), 0); });
  EXPECT_EQ(written, "cvSimulationStep: refused: called on thread " + Number(first) +
                         "; the engine belongs to thread " + Number(second) +
                         ", the one that called InitCorvaneEngine (or, before that, the first to call the engine)\n");
}

}  // namespace
}  // namespace corvane::testing
