// CV01 itself, run as a program against the recording stand-in library
// (found through LD_LIBRARY_PATH or the program's run path): the calls of
// whole runs, the same arguments in every fresh process, the run after an
// automatic stop, and the ends without hanging when the library or one of
// its functions is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "EngineCallLog.h"
#include "RunChecks.h"
#include "StandinRun.h"
#include "UniformRandom.h"

namespace cv01::test {

using namespace corvane::testing;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One program, two presses: the first run stops by itself at the 2000th box,
// the second is ended by the engine after 6000 frames.
class Cv01TwoPresses : public testing::Test {
 protected:
  // Runs once for the whole suite, so the long run is paid for once. The tests share its trace and
  // must only read it.
  static void SetUpTestSuite() {
    program_ = new ProgramRun(RunAgainstStandin({"--press", "2"}, "full", "0,6000"));
    // The error string is created inside the argument, because SplitRuns needs somewhere to write
    // before runs_ exists. program_ must be set first, as its calls are what is split.
    runs_ = new std::vector<RunTrace>(SplitRuns(program_->calls, *(splitError_ = new std::string)));
  }
  static void TearDownTestSuite() {
    delete program_;
    delete runs_;
    delete splitError_;
  }
  // A fatal failure here makes GoogleTest skip the test body. The bodies can therefore index runs_
  // at 0 and 1 without checking its size again.
  void SetUp() override {
    ASSERT_FALSE(program_->result.timedOut);
    ASSERT_EQ(program_->result.exitCode, 0) << program_->result.errors;
    ASSERT_EQ(program_->result.errors, "");
    ASSERT_EQ(program_->logError, "");
    ASSERT_EQ(*splitError_, "") << "the calls are not two complete runs";
    ASSERT_EQ(runs_->size(), 2U);
  }

  // Static, because SetUpTestSuite fills them before any fixture object exists. TearDownTestSuite
  // owns the deletes.
  static ProgramRun* program_;
  static std::vector<RunTrace>* runs_;
  static std::string* splitError_;
};

ProgramRun* Cv01TwoPresses::program_ = nullptr;
std::vector<RunTrace>* Cv01TwoPresses::runs_ = nullptr;
std::string* Cv01TwoPresses::splitError_ = nullptr;

TEST_F(Cv01TwoPresses, FirstRunSpawnsEvery55FramesAndStopsInFrame109945) {
  // SplitRuns has checked the set-up calls and the order of every frame,
  // spawn frames and the stopping frame included.
  const RunTrace& first = (*runs_)[0];
  // The first box comes with the press, before frame 1, so box 2000 needs 1999 more intervals of
  // 55 frames: 1999 * 55 = 109945.
  EXPECT_EQ(first.frames, 109945);
  EXPECT_EQ(first.spawns.size(), 2000U);
  EXPECT_EQ(CheckSpawnSchedule(first), "");
  // cvShutdown in the frame of the 2000th box, and once more after the loop.
  EXPECT_EQ(first.shutdownFrames, std::vector<int64_t>{109945});
}

TEST_F(Cv01TwoPresses, SpawnArgumentsFollowOneSequenceAcrossRuns) {
  // One generator serves both checks, and each check moves it on by five numbers per box. The
  // second run is thus expected to start at number 10001, and swapping the two checks would break
  // both.
  UniformRandom sequence;
  EXPECT_EQ(CheckSpawnArguments((*runs_)[0].spawns, sequence), "");
  EXPECT_EQ(CheckSpawnArguments((*runs_)[1].spawns, sequence), "");
}

TEST_F(Cv01TwoPresses, RunAfterAnAutomaticStopNeverStopsByItself) {
  const RunTrace& second = (*runs_)[1];
  EXPECT_EQ(second.frames, 6000);
  EXPECT_TRUE(second.shutdownFrames.empty());
  // One box at the press plus one per full 55 frames: 6000 / 55 gives 109, the last in frame 5995,
  // so 110 in all.
  EXPECT_EQ(second.spawns.size(), 110U);
  EXPECT_EQ(CheckSpawnSchedule(second), "");
}

TEST_F(Cv01TwoPresses, AnotherFreshProcessPassesIdenticalArguments) {
  // One press of 3000 frames is enough, as its boxes only have to match the beginning of the
  // longer first run.
  const ProgramRun other = RunAgainstStandin({"--press"}, "full", "3000");
  ASSERT_EQ(other.result.exitCode, 0) << other.result.errors;
  std::string error;
  const std::vector<RunTrace> runs = SplitRuns(other.calls, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(runs.size(), 1U);
  const std::vector<SpawnArguments>& spawns = runs[0].spawns;
  // The box of the press plus 54 more, since 54 * 55 = 2970 and the next would be due in frame
  // 3025.
  ASSERT_EQ(spawns.size(), 55U);
  for (size_t i = 0; i < spawns.size(); ++i) {
    const SpawnArguments& earlier = (*runs_)[0].spawns[i];
    // Compared for exact equality, not within a tolerance: the same sequence must give the same
    // floats in each process.
    EXPECT_EQ(spawns[i].rotation, earlier.rotation) << "spawn " << i;
    EXPECT_EQ(spawns[i].size, earlier.size) << "spawn " << i;
  }
}

TEST(Cv01MissingEngine, MissingLibraryIsReportedOncePerPressWithoutHanging) {
  // A copy of CV01 whose run path leads nowhere, started in a folder that
  // holds the library: the current folder is not searched.
  const TempDir root;
  fs::create_directories(root.Path() + "/bin");
  const std::string program = root.Path() + "/bin/CV01";
  fs::copy_file(kProgram, program);
  // Removing LD_LIBRARY_PATH and copying the program away from its build folder takes away both
  // ways of finding the library. The working folder does hold it, so a search there would show up
  // as a run without errors.
  const ChildResult result =
      RunChild(program, {"--press", "2"}, {{"LD_LIBRARY_PATH", std::nullopt}}, StandinDir("full"), 20s);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::string> lines = Lines(result.errors);
  // One line for each of the two presses: the first failure does not keep the second press from
  // being tried, and the later calls of a failed press add no lines.
  ASSERT_EQ(lines.size(), 2U) << result.errors;
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("libCorvaneEngine.so"), std::string::npos) << line;
    EXPECT_NE(line.find("InitCorvaneEngine"), std::string::npos) << line;
    // Where it was looked for, the program's own folder first, and what to set.
    EXPECT_NE(line.find("; looked in " + root.Path() + "/bin, "), std::string::npos) << line;
    EXPECT_NE(line.find("set LD_LIBRARY_PATH to the folder that holds libCorvaneEngine.so"), std::string::npos) << line;
  }
}

TEST(Cv01MissingEngine, MissingEntryPointEndsTheRunAfterItsStatementOrFrame) {
  struct Case {
    const char* missing;
    std::string calls;  // what the library received
  };
  // The library can record only calls that reach it, so the missing function is absent from each
  // list. Without cvIsShutdown the first frame still runs to its end; without cvSetObjRot the
  // spawn is completed but no frame starts; without cvSimulationStep the frame ends at its first
  // step.
  const std::vector<Case> cases = {
      {"cvIsShutdown",
       kSetUpCalls + kSpawnCalls +
           "cvBeginScene cvDrawGround cvDrawObjs cvRender cvSimulationStep cvSimulationStep cvShutdown"},
      {"cvSetObjRot", kSetUpCalls + "cvSetObjPos cvSetObjSize cvCreateObjEx cvShutdown"},
      {"cvSimulationStep",
       kSetUpCalls + kSpawnCalls + "cvIsShutdown cvBeginScene cvDrawGround cvDrawObjs cvRender cvShutdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("library without ") + c.missing);
    // With 0 the engine never ends the run, so the early end seen here must come from the failed
    // call.
    const ProgramRun run = RunAgainstStandin({"--press"}, std::string("no-") + c.missing, "0", 20s);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.result.errors);
    ASSERT_EQ(lines.size(), 1U) << run.result.errors;
    EXPECT_NE(lines[0].find("libCorvaneEngine.so"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.missing), std::string::npos) << lines[0];
    ASSERT_EQ(run.logError, "");
    EXPECT_EQ(CallNames(run.calls), c.calls);
  }
}

// A failed call must not shift the random sequence, or the boxes after it would get other values
// than in a run without failures.
TEST(Cv01MissingEngine, FailedRotationStillUsesUpItsNumbers) {
  const ProgramRun run = RunAgainstStandin({"--press"}, "no-cvSetObjRot", "0", 20s);
  ASSERT_EQ(run.logError, "");
  // Guards the index below. The library received three set-up calls, then cvSetObjPos, and with
  // the rotation missing the size call moves up to index 4.
  ASSERT_GE(run.calls.size(), 5U);
  ASSERT_EQ(run.calls[4].function, EngineFunction::cvSetObjSize);
  UniformRandom sequence;
  // The rotation takes the first four numbers although its call never reached the library.
  for (int draw = 0; draw < 4; ++draw) {
    sequence.Next();
  }
  EXPECT_EQ(run.calls[4].reals[0], sequence.Next()) << "the size must be the fifth number";
}

TEST(Cv01RunPath, FindsTheLibraryInTheBuildAndInstalledLayoutsWithoutSetUp) {
  const TempDir root;
  // The installed tree, made by CMake's own install rules.
  const std::string prefix = root.Path() + "/prefix";
  // Installs into the scratch folder, so the test leaves the machine's real prefix alone.
  const ChildResult install =
      RunChild(CV01_CMAKE_COMMAND, {"--install", CV01_BUILD_DIR, "--prefix", prefix, "--component", "demo"}, {},
               root.Path(), 60s);
  ASSERT_EQ(install.exitCode, 0) << install.output << install.errors;

  struct Layout {
    const char* name;
    std::string program;     // where CV01 is
    std::string libraryDir;  // where the library is put
  };
  const std::vector<Layout> layouts = {
      {"build tree: <build>/demo/CV01 and <build>/engine", root.Path() + "/build/demo/CV01",
       root.Path() + "/build/engine"},
      {"library beside the program", root.Path() + "/beside/CV01", root.Path() + "/beside"},
      {"installed tree", prefix + "/bin/CV01", prefix + "/" + CV01_INSTALL_LIBDIR},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    fs::create_directories(fs::path(layout.program).parent_path());
    fs::create_directories(layout.libraryDir);
    // The install step has already put its program in place, and that one must be kept, as it
    // carries the run path the install rules gave it. The other two layouts get a copy of the
    // built program.
    if (!fs::exists(layout.program)) {
      fs::copy_file(kProgram, layout.program);
    }
    // copy_file throws if the target exists, so each layout needs a library folder that does not
    // hold the file yet.
    fs::copy_file(StandinDir("full") + "/libCorvaneEngine.so", layout.libraryDir + "/libCorvaneEngine.so");
    const std::string log = root.Path() + "/calls.log";
    // Without LD_LIBRARY_PATH the program has to find the library from its own location. The
    // engine ends the run after 2 frames, which is the count checked below.
    const ChildResult result = RunChild(
        layout.program, {"--press"},
        {{"LD_LIBRARY_PATH", std::nullopt}, {"CORVANE_STANDIN_LOG", log}, {"CORVANE_STANDIN_SHUTDOWN_AFTER", "2"}},
        root.Path(), 20s);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::string error;
    const std::vector<RunTrace> runs = SplitRuns(ReadCallLog(log, error), error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].frames, 2);
    // The layouts share one log path. A log left behind could pass for the next layout's own if
    // that program never reached the library.
    fs::remove(log);
    fs::remove(layout.libraryDir + "/libCorvaneEngine.so");
  }
}

// Status 2 stands for a command line that cannot be used, 1 for a form that cannot be shown, and 0
// for zero presses, which is a valid request with nothing to do.
TEST(Cv01CommandLine, EndsAtOnceWithTheRightStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool withDisplay;
    int exitCode;
    const char* errorMentions;  // nullptr: no error output
    bool engineUsed;
  };
  const std::vector<Case> cases = {
      {"no display: one line pointing to --press", {}, false, 1, "--press", false},
      {"zero presses", {"--press", "0"}, true, 0, nullptr, false},
      {"bad count", {"--press", "many"}, true, 2, "usage", false},
      {"unknown option", {"--fullscreen"}, true, 2, "usage", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so a log found afterwards can only come from this case's
    // program.
    const TempDir scratch;
    const std::string log = scratch.Path() + "/calls.log";
    std::map<std::string, std::optional<std::string>> environment = {{"LD_LIBRARY_PATH", StandinDir("full")},
                                                                     {"CORVANE_STANDIN_LOG", log}};
    // True does not provide a display; it leaves DISPLAY as the test itself inherited it.
    if (!c.withDisplay) {
      environment["DISPLAY"] = std::nullopt;
    }
    const ChildResult result = RunChild(kProgram, c.arguments, environment, scratch.Path(), 20s);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode);
    if (c.errorMentions == nullptr) {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_NE(result.errors.find(c.errorMentions), std::string::npos) << result.errors;
    }
    // Only the report about the display is held to a single line; the usage cases just have to
    // contain the word.
    if (!c.withDisplay) {
      EXPECT_EQ(Lines(result.errors).size(), 1U) << result.errors;
    }
    // The library is within reach in each case, so the absence of a log shows that the program
    // ended without a completed engine run, not that it failed to find the library.
    EXPECT_EQ(fs::exists(log), c.engineUsed);
  }
}

}  // namespace
}  // namespace cv01::test

namespace cv01::test {
namespace {

TEST(Cv01WithoutDisplay, TheFormSaysTheCommandThatWorksWithoutADisplay) {
  struct Case {
    std::optional<std::string> command;  // CV01_COMMAND
    std::string expectedCommand;
  };
  // With CV01_COMMAND unset the message names the program itself; when it is set, its text is used
  // unchanged, so a wrapper script can have its own name shown.
  const std::vector<Case> cases = {
      {std::nullopt, kProgram},
      {std::string("scripts/run-demo.sh"), "scripts/run-demo.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedCommand);
    // Both display variables are removed, so a desktop session on the test machine cannot let the
    // form open.
    const ChildResult result = RunChild(
        kProgram, {}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"CV01_COMMAND", c.command}}, ".",
        std::chrono::seconds(20));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    // The whole text is compared, including the final newline. An unset DISPLAY is shown as an
    // empty string.
    EXPECT_EQ(result.errors,
              "CV01: no display to show the form on (DISPLAY=\"\"); to run the simulation without the "
              "form: " +
                  c.expectedCommand + " --press 1\n");
  }
}

}  // namespace
}  // namespace cv01::test
