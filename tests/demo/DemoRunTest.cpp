// The run logic against a fake engine table: the schedule over whole runs,
// the counters across runs, the statement-skipping on failed calls, the
// shutdown query's 16 bits, and the hooks the form uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoRun.h"
#include "EngineCallLog.h"
#include "FakeEngine.h"
#include "RunChecks.h"
#include "UniformRandom.h"

namespace cv01::test {
namespace {

using F = EngineFunction;

// A fresh program: one fake engine, one generator, one run object.
struct Program {
  // The order of the members matters: run is built from engine and random, so they must be
  // declared before it.
  FakeEngine engine;
  UniformRandom random;
  std::vector<std::string> reports;
  // The callback captures this, so a copied or moved Program would still report into the old
  // object. Each test therefore builds its Program in place.
  DemoRun run{engine, random, [this](const EngineCallError& error) { reports.push_back(error.Function()); }};
};

// Returns the last count calls, or all of them when there are fewer; the min keeps the iterator
// from moving in front of the beginning.
std::vector<EngineCall> Tail(const std::vector<EngineCall>& calls, size_t count) {
  return {calls.end() - static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end()};
}

// Counts the places where a word starts, so leading, trailing or doubled spaces add nothing. A '!'
// belongs to its word, which makes the result equal to the number of calls in an expected text.
size_t WordCount(const std::string& text) {
  size_t words = 0;
  bool inWord = false;
  for (char c : text) {
    if (c != ' ' && !inWord) {
      ++words;
    }
    inWord = c != ' ';
  }
  return words;
}

TEST(DemoRunSpawn, MakesFourCallsWithFiveDrawsEach) {
  Program program;
  for (int i = 0; i < 3; ++i) {
    program.run.SpawnBox();
  }
  EXPECT_EQ(CallNames(program.engine.calls),
            "cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx "
            "cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx");
  std::vector<SpawnArguments> spawns;
  // Each spawn is four calls in a fixed order, so 12 calls give groups at 0, 4 and 8. Writing the
  // bound as i + 3 keeps a short list from being read past its end.
  for (size_t i = 0; i + 3 < program.engine.calls.size(); i += 4) {
    const auto& calls = program.engine.calls;
    // The frame is 0 because SpawnBox is called here without a run. Position and size use three of
    // the four reals, the rotation all four.
    spawns.push_back({0,
                      {calls[i].reals[0], calls[i].reals[1], calls[i].reals[2]},
                      calls[i + 1].reals,
                      {calls[i + 2].reals[0], calls[i + 2].reals[1], calls[i + 2].reals[2]},
                      calls[i + 3].integer});
  }
  UniformRandom replica;
  EXPECT_EQ(CheckSpawnArguments(spawns, replica), "");
  // CheckSpawnArguments has moved replica on by 15 numbers, five for each of three boxes. Equal
  // next numbers show that the run drew exactly as many.
  EXPECT_EQ(program.random.Next(), replica.Next()) << "the sequence moved by other than five per spawn";
  EXPECT_EQ(program.run.SpawnCount(), 3);
  EXPECT_EQ(program.run.FramesSinceSpawn(), 0);
}

TEST(DemoRunSteps, MakesAsManyStepsAsAskedAndNoneForZeroOrLess) {
  for (const int16_t steps : {int16_t{-5}, int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}, int16_t{7}}) {
    Program program;
    program.run.StepPhysics(steps);
    // A negative count is treated like 0 and makes no call.
    const int64_t expected = steps > 0 ? steps : 0;
    EXPECT_EQ(program.engine.CallsOf(F::cvSimulationStep), expected) << "steps " << steps;
    // The total equals the number of steps, so no other engine function was called either.
    EXPECT_EQ(static_cast<int64_t>(program.engine.calls.size()), expected) << "steps " << steps;
    for (const EngineCall& call : program.engine.calls) {
      EXPECT_EQ(call.integer, 0) << "cvSimulationStep must advance the world";
    }
  }
}

// How runs end, over several presses in one program. Each run is checked for
// its exact frame structure, its spawn schedule and its spawn arguments, which
// go on with one sequence across runs.
struct RunExpectation {
  int64_t frames;
  std::vector<int64_t> shutdownFrames;  // frames in which the run shut the engine down itself
  size_t spawns;
};

struct CounterCase {
  const char* name;
  std::vector<int64_t> engineShutdownAfter;  // per run; 0: the engine never ends it
  std::vector<RunExpectation> runs;
};

TEST(DemoRunCounters, CarryOverFromRunToRun) {
  // The box count carries over, while the spawn at each press restarts the 55-frame interval. A
  // run of 109900 frames makes 1 + 1998 = 1999 boxes, so the next press brings box 2000 and stops
  // in frame 1. After a run of 30 frames with one box, the next press brings box 2 and needs 1998
  // more: 1998 * 55 = 109890 frames.
  const std::vector<CounterCase> cases = {
      {"fresh program: the 2000th box stops the run in frame 109945", {0}, {{109945, {109945}, 2000}}},
      {"after an automatic stop the next run never stops by itself",
       {0, 6000},
       {{109945, {109945}, 2000}, {6000, {}, 110}}},
      {"a run whose first box is the 2000th stops in its first frame", {109900, 0}, {{109900, {}, 1999}, {1, {1}, 1}}},
      {"a run ended early leaves the rest of the count to the next run",
       {30, 0},
       {{30, {}, 1}, {109890, {109890}, 1999}}},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    program.engine.shutdownAfter = c.engineShutdownAfter;
    // All presses use the same Program; a new one per press would reset the counters this test is
    // about.
    for (size_t press = 0; press < c.runs.size(); ++press) {
      EXPECT_EQ(program.run.RunSimulation(), RunOutcome::Finished);
    }
    std::string error;
    const std::vector<RunTrace> runs = SplitRuns(program.engine.calls, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(runs.size(), c.runs.size());
    // Declared outside the loop so that it goes on from run to run, as the program's own generator
    // does. The runs must be checked in order.
    UniformRandom replica;
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE("run " + std::to_string(i + 1));
      EXPECT_EQ(runs[i].frames, c.runs[i].frames);
      EXPECT_EQ(runs[i].shutdownFrames, c.runs[i].shutdownFrames);
      EXPECT_EQ(runs[i].spawns.size(), c.runs[i].spawns);
      EXPECT_EQ(CheckSpawnSchedule(runs[i]), "");
      EXPECT_EQ(CheckSpawnArguments(runs[i].spawns, replica), "");
    }
    EXPECT_TRUE(program.reports.empty());
  }
}

// Failed calls: the click handler and SpawnBox go on with their next
// statement, StepPhysics and CountFrame give up; the first failure is
// reported once and the run then ends at the top of the next frame.
struct FailureCase {
  const char* name;
  // Gets the function and the number of its call, counted from 1 for each function separately:
  // cvBeginScene with 3 is frame 3, cvCreateObjEx with 2000 is box 2000.
  std::function<bool(F, int64_t)> fails;
  std::string calls;  // '!' marks a failed call
  // Runs that reach box 2000 are far too long to write out, so for them only the end is given.
  bool whole;         // `calls` is the whole sequence, else its end
  const char* reported;
  // Boxes begun, including those whose calls failed.
  int32_t spawnCount;
};

TEST(DemoRunFailures, SkipTheRestOfTheStatementAndEndTheRun) {
  const std::string setUp = "InitCorvaneEngine cvInitPhysics cvCreateGround ";
  const std::string spawn = "cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx";
  const std::string frameStart = "cvIsShutdown cvBeginScene cvDrawGround ";
  // cvShutdown can be called twice in a run: in CountFrame at box 2000 and after the loop. The
  // case that fails only its first call therefore still expects a second one that goes through, at
  // the very end.
  const std::vector<FailureCase> cases = {
      {"library missing: every call fails, the first box still counts and draws", [](F, int64_t) { return true; },
       "!InitCorvaneEngine !cvInitPhysics !cvCreateGround !cvSetObjPos !cvSetObjRot !cvSetObjSize !cvCreateObjEx "
       "!cvShutdown",
       true, "InitCorvaneEngine", 1},
      {"failed rotation: the spawn goes on with its size", [](F f, int64_t) { return f == F::cvSetObjRot; },
       setUp + "cvSetObjPos !cvSetObjRot cvSetObjSize cvCreateObjEx cvShutdown", true, "cvSetObjRot", 1},
      {"failed shutdown query: the frame body still runs", [](F f, int64_t) { return f == F::cvIsShutdown; },
       setUp + spawn +
           " !cvIsShutdown cvBeginScene cvDrawGround cvDrawObjs cvRender cvSimulationStep cvSimulationStep cvShutdown",
       true, "cvIsShutdown", 1},
      {"failed step: the second step of the frame is not made", [](F f, int64_t) { return f == F::cvSimulationStep; },
       setUp + spawn + " " + frameStart + "cvDrawObjs cvRender !cvSimulationStep cvShutdown", true, "cvSimulationStep",
       1},
      {"a failure in frame 3 ends the run after that frame",
       [](F f, int64_t n) { return f == F::cvBeginScene && n == 3; },
       "cvSimulationStep cvSimulationStep cvIsShutdown !cvBeginScene cvDrawGround cvDrawObjs cvRender "
       "cvSimulationStep cvSimulationStep cvShutdown",
       false, "cvBeginScene", 1},
      {"failed stop in CountFrame: the frame goes on with cvDrawObjs",
       [](F f, int64_t n) { return f == F::cvShutdown && n == 1; },
       frameStart + spawn + " !cvShutdown cvDrawObjs cvRender cvSimulationStep cvSimulationStep cvShutdown", false,
       "cvShutdown", 2000},
      {"a failure inside the 2000th spawn does not keep CountFrame from stopping",
       [](F f, int64_t n) { return f == F::cvCreateObjEx && n == 2000; },
       frameStart +
           "cvSetObjPos cvSetObjRot cvSetObjSize !cvCreateObjEx cvShutdown cvDrawObjs cvRender cvSimulationStep "
           "cvSimulationStep cvShutdown",
       false, "cvCreateObjEx", 2000},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    program.engine.fails = c.fails;
    EXPECT_EQ(program.run.RunSimulation(), RunOutcome::EngineUnusable);
    const std::vector<EngineCall>& calls = program.engine.calls;
    if (c.whole) {
      EXPECT_EQ(CallNames(calls), c.calls);
    } else {
      // Takes as many calls from the end as the expected text has words, so both sides have the
      // same length whenever the run was long enough.
      EXPECT_EQ(CallNames(Tail(calls, WordCount(c.calls))), c.calls);
    }
    // Exactly one report, whatever follows the first failure: with the library missing, eight
    // calls fail and only InitCorvaneEngine is named.
    EXPECT_EQ(program.reports, std::vector<std::string>{c.reported});
    EXPECT_EQ(program.run.SpawnCount(), c.spawnCount);
    EXPECT_FALSE(program.run.Running());
    // Five numbers per spawn, whether or not its calls went through.
    UniformRandom replica;
    // For the cases that reach box 2000 this skips 10000 numbers.
    for (int32_t draw = 0; draw < 5 * c.spawnCount; ++draw) {
      replica.Next();
    }
    EXPECT_EQ(program.random.Next(), replica.Next());
  }
}

TEST(DemoRunFailures, EachPressReportsItsOwnFailureAndALaterPressCanSucceed) {
  Program program;
  bool libraryMissing = true;
  // Captured by reference, so clearing libraryMissing later repairs the same engine without
  // replacing it.
  program.engine.fails = [&](F, int64_t) { return libraryMissing; };
  program.engine.shutdownAfter = {3};  // counts runs whose InitCorvaneEngine went through

  EXPECT_EQ(program.run.RunSimulation(), RunOutcome::EngineUnusable);
  EXPECT_EQ(program.run.RunSimulation(), RunOutcome::EngineUnusable);
  EXPECT_EQ(program.reports, (std::vector<std::string>{"InitCorvaneEngine", "InitCorvaneEngine"}));

  // Marks where the third press begins. The calls of the two failed presses are not complete runs
  // and have to be left out before SplitRuns.
  const size_t failedCalls = program.engine.calls.size();
  libraryMissing = false;
  EXPECT_EQ(program.run.RunSimulation(), RunOutcome::Finished);
  EXPECT_EQ(program.reports.size(), 2U);

  std::string error;
  const std::vector<EngineCall> third(program.engine.calls.begin() + static_cast<std::ptrdiff_t>(failedCalls),
                                      program.engine.calls.end());
  const std::vector<RunTrace> runs = SplitRuns(third, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].frames, 3);
  // The two failed presses each used up one spawn's five numbers.
  UniformRandom replica;
  for (int draw = 0; draw < 10; ++draw) {
    replica.Next();
  }
  EXPECT_EQ(CheckSpawnArguments(runs[0].spawns, replica), "");
  // Each failed press counted its box too, and the third run adds only the one of its press, as 3
  // frames are less than an interval.
  EXPECT_EQ(program.run.SpawnCount(), 3);
}

TEST(DemoRunShutdownQuery, ReadsOnlyTheLow16BitsAsASignedValue) {
  struct Case {
    int32_t result;
    bool shutDown;
  };
  // Values with zero low bits, such as 0x00010000, mean still running, however large the rest is.
  // Otherwise the low half decides: 0x00008000 reads as -32768 and 0x0001FFFF as -1, and both
  // count as shut down because they are not zero.
  const std::vector<Case> cases = {
      {0x00010000, false},
      {static_cast<int32_t>(0xFFFF0000U), false},
      {0x7FFF0000, false},
      {1, true},
      {0x00008000, true},
      {0x0001FFFF, true},
      {static_cast<int32_t>(0x80000001U), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cvIsShutdown returns " + std::to_string(c.result));
    Program program;
    program.engine.shutdownAfter = {10};
    // The query at the top of frame 3 returns the value under test.
    program.engine.shutdownResult = [&c](int64_t framesSoFar, int32_t flag) {
      return framesSoFar == 2 ? c.result : flag;
    };
    EXPECT_EQ(program.run.RunSimulation(), RunOutcome::Finished);
    std::string error;
    const std::vector<RunTrace> runs = SplitRuns(program.engine.calls, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(runs.size(), 1U);
    // Either the tested value ends the run before frame 3 begins, or it is taken as still running
    // and the run goes on to the engine's limit.
    EXPECT_EQ(runs[0].frames, c.shutDown ? 2 : 10);
  }
}

TEST(DemoRunHooks, FrameHookRunsAfterEachRenderAndCanEndTheRun) {
  Program program;
  int hookCalls = 0;
  program.run.SetFrameHook([&] {
    ++hookCalls;
    // In a lambda a fatal assertion leaves only the hook, not the test, but that is enough to
    // protect the call to back() below.
    ASSERT_FALSE(program.engine.calls.empty());
    EXPECT_EQ(program.engine.calls.back().function, F::cvRender);
    // The hook is called during the run, so the request takes effect from within frame 7.
    if (hookCalls == 7) {
      program.run.RequestEnd();  // the form was closed
    }
  });
  EXPECT_EQ(program.run.RunSimulation(), RunOutcome::Finished);
  EXPECT_EQ(hookCalls, 7);
  EXPECT_EQ(program.engine.CallsOf(F::cvRender), 7);
  EXPECT_EQ(program.engine.CallsOf(F::cvIsShutdown), 7);
  // The frame finishes, and the run closes the engine instead of asking it again.
  EXPECT_EQ(CallNames(Tail(program.engine.calls, 4)), "cvRender cvSimulationStep cvSimulationStep cvShutdown")
      << "(the last four calls)";
  EXPECT_FALSE(program.run.Running());
}

TEST(DemoRunHooks, APressDuringARunIsIgnored) {
  Program program;
  program.engine.shutdownAfter = {8};
  int frames = 0;
  // Starts with a value other than the expected one, so the test fails if the hook never gets to
  // make the nested press.
  RunOutcome nested = RunOutcome::Finished;
  program.run.SetFrameHook([&] {
    if (++frames == 5) {
      EXPECT_TRUE(program.run.Running());
      // Called from inside the outer run. It must return without touching the engine, or its
      // set-up calls would appear in the middle of a frame and SplitRuns would not find one
      // complete run.
      nested = program.run.RunSimulation();
    }
  });
  EXPECT_EQ(program.run.RunSimulation(), RunOutcome::Finished);
  EXPECT_EQ(nested, RunOutcome::Ignored);
  std::string error;
  const std::vector<RunTrace> runs = SplitRuns(program.engine.calls, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].frames, 8);
  // Only the outer press made a box: the ignored one added none, and 8 frames are too few for
  // another.
  EXPECT_EQ(program.run.SpawnCount(), 1);
}

}  // namespace
}  // namespace cv01::test
