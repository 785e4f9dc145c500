// Calls from a thread that does not own the engine: refused with their
// neutral result, one line each on standard error naming the function and
// both threads, and nothing changed; and the engine handed from one thread to
// another by InitCorvaneEngine.
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "EveryExport.h"

namespace corvane::testing {
namespace {

using namespace platform;

using ForeignCall = ExportCall;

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

  // Once the second thread has closed its window and ended, the first takes
  // the engine over with its own InitCorvaneEngine, and its frames run.
  close.set_value();
  EXPECT_EQ(closed.get_future().get(), 0);
  other.join();
  EXPECT_EQ(Engine().window.window, kNone);
  written = StderrOf([&] {
    StdoutOf([&] {
      ASSERT_EQ(InitCorvaneEngine(), 1);
      EXPECT_EQ(cvIsShutdown(), 0);
      EXPECT_EQ(cvInitPhysics(), 1);
      Frame();
    });
  });
  EXPECT_EQ(written, "InitCorvaneEngine: thread " + Number(second) +
                         ", which owned the engine, has ended; the engine belongs to this thread, " + Number(first) +
                         ", now\n");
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
  std::promise<void> checked;
  std::promise<void> took;
  pid_t second = 0;
  std::thread other([&] {
    second = gettid();
    StdoutOf([&] {
      opened = InitCorvaneEngine();
      spawned = cvCreateObj(CV_SHAPE_BOX, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);
      cvShutdown();
    });
    took.set_value();
    checked.get_future().wait();
  });
  took.get_future().wait();
  EXPECT_EQ(opened, 1) << "no window was open: the engine changes hands";
  EXPECT_EQ(spawned, 0);
  // The first thread is refused while the second lives.
  std::string written = StderrOf([] { EXPECT_EQ(cvSimulationStep(0), 0); });
  EXPECT_EQ(written, "cvSimulationStep: refused: called on thread " + Number(first) +
                         "; the engine belongs to thread " + Number(second) +
                         ", the one that called InitCorvaneEngine (or, before that, the first to call the engine)\n");
  checked.set_value();
  other.join();
  // Once it has ended, the first thread's next call takes the engine back.
  written = StderrOf([] { EXPECT_EQ(cvSimulationStep(0), 1); });
  EXPECT_EQ(written, "cvSimulationStep: thread " + Number(second) +
                         ", which owned the engine, has ended; the engine belongs to this thread, " + Number(first) +
                         ", now\n");
}

// A thread that opens the window and ends without closing it (on Windows the
// window dies with its thread): the next call, from whichever thread, says
// so in one line, releases what is left without boxes and finds the engine
// shut down; InitCorvaneEngine on that thread then opens a new window. Many
// threads in a row, each new one made where the ended one's storage was:
// none of them is taken for its predecessor.
TEST_F(CallingThreads, AnOwnerThatEndsWithItsWindowOpenLeavesTheEngineToTheNextCaller) {
  constexpr int kThreads = 12;
  pid_t ended = 0;
  for (int round = 0; round < kThreads; ++round) {
    int opened = 0;
    std::string said;
    const std::size_t boxesBefore = os.boxes.size();
    const int swapsBefore = os.swaps;
    const pid_t next = OnOtherThread([&] {
      said = StderrOf([&] {
        StdoutOf([&] {
          // The first call of the new thread finds the previous one ended.
          if (round > 0) {
            EXPECT_EQ(cvIsShutdown(), 1) << "round " << round;
          }
          opened = InitCorvaneEngine();
          cvInitPhysics();
          Frame();
        });
      });
    });
    EXPECT_EQ(opened, 1) << "round " << round;
    EXPECT_EQ(os.swaps, swapsBefore + 1) << "round " << round;
    EXPECT_EQ(os.boxes.size(), boxesBefore + 1) << "only the fullscreen question, no SHUTDOWN ERROR box";
    if (round > 0) {
      EXPECT_EQ(said, "cvIsShutdown: thread " + Number(ended) +
                          ", which owned the engine, has ended with its window open; the window is closed and the "
                          "engine shut down (cvIsShutdown returns 1); the engine belongs to this thread, " +
                          Number(next) + ", now: InitCorvaneEngine opens a new window\n")
          << "round " << round;
    }
    ASSERT_NE(Engine().window.window, kNone);
    ended = next;
  }
  // The main thread, too: its first call says it, and the engine is its own.
  std::string said = StderrOf([&] {
    StdoutOf([&] {
      EXPECT_EQ(cvSetObjPos(4.0f, 5.0f, 6.0f), 1);
      EXPECT_EQ(cvIsShutdown(), 1);
      EXPECT_EQ(InitCorvaneEngine(), 1);
      Frame();
      EXPECT_EQ(cvShutdown(), 0);
    });
  });
  EXPECT_EQ(said.rfind(
                "cvSetObjPos: thread " + Number(ended) + ", which owned the engine, has ended with its window open", 0),
            0u)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_EQ(Engine().window.window, kNone);
}

// One refusal line per export and calling thread, however many threads call
// at once and however their calls interleave.
TEST_F(CallingThreads, ManyThreadsCallingAtOnceGetOneLineEachPerExport) {
  StdoutOf([] {
    ASSERT_EQ(InitCorvaneEngine(), 1);
    cvInitPhysics();
  });
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  // The threads take turns, round by round, so that every export sees its
  // callers change at every call.
  std::atomic<int> turn{0};
  std::vector<pid_t> numbers(kThreads);
  const std::string written = StderrOf([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        numbers[t] = gettid();
        for (int round = 0; round < kRounds; ++round) {
          while (turn.load() != round * kThreads + t) std::this_thread::yield();
          cvSetObjPos(1.0f, 2.0f, 3.0f);
          cvCreateObjEx(CV_SHAPE_BOX);
          cvSimulationStep(0);
          turn.fetch_add(1);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  std::size_t lines = 0;
  for (char c : written) lines += c == '\n';
  EXPECT_EQ(lines, 3u * kThreads) << written;
  for (pid_t number : numbers) {
    for (const char* name : {"cvSetObjPos", "cvCreateObjEx", "cvSimulationStep"}) {
      const std::string line = std::string(name) + ": refused: called on thread " + Number(number) + ";";
      const std::size_t at = written.find(line);
      EXPECT_NE(at, std::string::npos) << line;
      if (at != std::string::npos) {
        EXPECT_EQ(written.find(line, at + 1), std::string::npos) << "twice: " << line;
      }
    }
  }
  StdoutOf([] { cvShutdown(); });
}

// A host's join of a thread may return before the system's thread has gone
// (Python's Thread.join returns once the thread's interpreter state is
// released): the owner is then out of every call, on its way out, its
// window still open. The next thread's first call, whichever it is, takes
// the engine over as it would after the system's own join.
TEST_F(CallingThreads, AThreadThatComesAfterTheHostsJoinIsNeverRefused) {
  struct FirstCall {
    const char* name;
    std::function<int()> call;
    int refused;
  };
  const std::vector<FirstCall> cases = {
      {"InitCorvaneEngine", [] { return InitCorvaneEngine(); }, 0},
      {"cvGetObjCount", [] { return cvGetObjCount(); }, -1},
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
  };
  for (const FirstCall& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<void> joined;
    pid_t ending = 0;
    // The owner: opens the window, draws, tells the host it is done, and
    // takes a while longer to end (what the host's runtime still does).
    std::thread owner([&] {
      ending = gettid();
      StderrOf([&] {
        StdoutOf([&] {
          EXPECT_EQ(InitCorvaneEngine(), 1);
          Frame();
        });
      });
      joined.set_value();
      usleep(100 * 1000);
    });
    joined.get_future().wait();
    int result = 0;
    const std::string written = StderrOf([&] { OnOtherThread([&] { StdoutOf([&] { result = c.call(); }); }); });
    owner.join();
    EXPECT_NE(result, c.refused) << written;
    EXPECT_EQ(written.find("refused"), std::string::npos) << written;
    EXPECT_NE(written.find("thread " + Number(ending) + ", which owned the engine, has ended with its window open"),
              std::string::npos)
        << written;
  }
}

// The line of a refusal is written once per export and calling thread;
// every refusal counts, and is the thread's last refusal, line or not.
TEST_F(CallingThreads, EveryRefusalCountsWhetherOrNotItsLineIsWritten) {
  StdoutOf([] {
    ASSERT_EQ(InitCorvaneEngine(), 1);
    cvInitPhysics();
  });
  struct Refused {
    const char* name;
    std::function<int()> call;
    int result;
  };
  const std::vector<Refused> calls = {
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
      {"cvSimulationStep", [] { return cvSimulationStep(0); }, 0},
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
      {"cvSimulationStep", [] { return cvSimulationStep(0); }, 0},
      {"InitCorvaneEngine", [] { return InitCorvaneEngine(); }, 0},
      {"InitCorvaneEngine", [] { return InitCorvaneEngine(); }, 0},
  };
  std::string written;
  OnOtherThread([&] {
    written = StderrOf([&] {
      for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].call(), calls[i].result);
        EXPECT_EQ(cvGetRefusalCount(), static_cast<int>(i) + 1);
        char line[640] = "";
        cvGetLastRefusal(line, sizeof line);
        EXPECT_EQ(std::string(line).rfind(std::string(calls[i].name) + ": refused: called on thread ", 0), 0u) << line;
      }
    });
  });
  std::size_t lines = 0;
  for (char c : written) lines += c == '\n';
  EXPECT_EQ(lines, 3u) << "one line per export: " << written;
  StdoutOf([] { cvShutdown(); });
}

}  // namespace
}  // namespace corvane::testing
