// CV01 against libraries that let it down: each of its fourteen entry points
// missing in turn, and files under the library's name that cannot be
// loaded. Whatever the library, the program ends by itself (no hang, no
// crash), says once per press which call could not be made, and makes no
// further call after the run has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "EngineCallLog.h"
#include "StandinRun.h"

namespace cv01::test {

using namespace corvane::testing;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `calls` without the first occurrence of the name `function`.
std::string Without(std::string calls, const std::string& function) {
  const std::size_t at = calls.find(function + " ");
  if (at != std::string::npos) calls.erase(at, function.size() + 1);
  return calls;
}

std::string Trimmed(std::string calls) {
  while (!calls.empty() && calls.back() == ' ') calls.pop_back();
  return calls;
}

TEST(Cv01HostileLibrary, EachOfTheFourteenEntryPointsMissingInTurn) {
  struct Case {
    std::string missing;
    std::string calls;  // what the library received
  };
  // A failed set-up or spawn statement is passed over and the run ends at
  // the top of the first frame; a failed frame statement ends it after that
  // frame (a failed step gives up the frame's second step too). The
  // stand-in shuts down by itself in its fifth frame, so that the run
  // without cvShutdown ends as well.
  std::vector<Case> cases;
  for (const char* f : {"InitCorvaneEngine", "cvInitPhysics", "cvCreateGround", "cvSetObjPos", "cvSetObjRot",
                        "cvSetObjSize", "cvCreateObjEx"}) {
    cases.push_back({f, Without(kSetUpCalls + kSpawnCalls, f) + "cvShutdown"});
  }
  for (const char* f : {"cvIsShutdown", "cvBeginScene", "cvDrawGround", "cvDrawObjs", "cvRender"}) {
    cases.push_back({f, Without(kSetUpCalls + kSpawnCalls + kFrameCalls, f) + "cvShutdown"});
  }
  cases.push_back({"cvSimulationStep",
                   Without(Without(kSetUpCalls + kSpawnCalls + kFrameCalls, "cvSimulationStep"), "cvSimulationStep") +
                       "cvShutdown"});
  std::string fiveFrames;
  for (int i = 0; i < 5; ++i) fiveFrames += kFrameCalls;
  cases.push_back({"cvShutdown", kSetUpCalls + kSpawnCalls + fiveFrames + "cvIsShutdown"});
  ASSERT_EQ(cases.size(), 14U);

  for (const Case& c : cases) {
    SCOPED_TRACE("library without " + c.missing);
    const ProgramRun run = RunAgainstStandin({"--press"}, "no-" + c.missing, "5", 30s);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errors;
    const std::vector<std::string> lines = Lines(run.result.errors);
    ASSERT_EQ(lines.size(), 1U) << run.result.errors;
    EXPECT_NE(lines[0].find("libCorvaneEngine.so"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.missing), std::string::npos) << lines[0];
    ASSERT_EQ(run.logError, "");
    EXPECT_EQ(CallNames(run.calls), Trimmed(c.calls));
  }
}

TEST(Cv01HostileLibrary, ALibraryThatCannotBeLoadedEndsEveryPressAtOnce) {
  struct Case {
    const char* name;
    std::string content;  // written as libCorvaneEngine.so; empty: the built stand-in
    std::string directory;
    const char* reasonMentions;
  };
  const TempDir root;
  const std::vector<Case> cases = {
      {"a text file", "this is not a shared library\n", root.Path() + "/text", "libCorvaneEngine.so"},
      {"an empty file", std::string(), root.Path() + "/empty", "libCorvaneEngine.so"},
      {"an ELF header and nothing more",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7) +
           std::string(57, '\0'),
       root.Path() + "/truncated", "libCorvaneEngine.so"},
      {"a library whose own dependency is missing", std::string(), StandinDir("needs-missing"),
       "libcorvane_standin_missing_dependency.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.directory.rfind(root.Path(), 0) == 0) {
      fs::create_directories(c.directory);
      std::ofstream(c.directory + "/libCorvaneEngine.so", std::ios::binary) << c.content;
    }
    const ChildResult result =
        RunChild(kProgram, {"--press", "3"}, {{"LD_LIBRARY_PATH", c.directory}}, root.Path(), 30s);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> lines = Lines(result.errors);
    ASSERT_EQ(lines.size(), 3U) << "one report per press:\n" << result.errors;
    for (const std::string& line : lines) {
      EXPECT_NE(line.find("InitCorvaneEngine"), std::string::npos) << line;
      EXPECT_NE(line.find(c.reasonMentions), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace cv01::test
