// The recording stand-in library, and CV01 run as a program against it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "EngineCallLog.h"

namespace cv01::test {

inline const std::string kProgram = CV01_PROGRAM;

// The folder of a stand-in variant: "full", or "no-<function>" for one that
// lacks that function.
std::string StandinDir(const std::string& variant);

// The calls of a run's set-up, of one spawn and of one frame, as CallNames
// writes them, each followed by a blank.
inline const std::string kSetUpCalls = "InitCorvaneEngine cvInitPhysics cvCreateGround ";
inline const std::string kSpawnCalls = "cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx ";
inline const std::string kFrameCalls =
    "cvIsShutdown cvBeginScene cvDrawGround cvDrawObjs cvRender cvSimulationStep cvSimulationStep ";

struct ProgramRun {
  corvane::testing::ChildResult result;
  std::vector<EngineCall> calls;  // the stand-in's log, if it wrote one
  std::string logError;
};

// CV01 with the given arguments against a stand-in variant; `shutdownAfter`
// lists the frames after which the stand-in shuts down by itself, per run.
ProgramRun RunAgainstStandin(const std::vector<std::string>& arguments, const std::string& variant,
                             const std::string& shutdownAfter,
                             std::chrono::seconds timeLimit = std::chrono::seconds(60));

}  // namespace cv01::test
