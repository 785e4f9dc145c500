// A sequence of engine calls as CV01 made them, read from the stand-in
// library's log or recorded by the fake engine table, and its breakdown into
// runs, frames and spawns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cv01::test {

enum class EngineFunction : uint8_t {
  InitCorvaneEngine,
  cvInitPhysics,
  cvCreateGround,
  cvSetObjPos,
  cvSetObjRot,
  cvSetObjSize,
  cvCreateObjEx,
  cvIsShutdown,
  cvBeginScene,
  cvDrawGround,
  cvDrawObjs,
  cvRender,
  cvSimulationStep,
  cvShutdown,
};

const char* FunctionName(EngineFunction function);
std::optional<EngineFunction> FunctionNamed(const std::string& name);

struct EngineCall {
  EngineFunction function;
  std::array<float, 4> reals{};  // float arguments, in order
  int32_t integer = 0;           // the integer argument, if any
  bool failed = false;           // the call could not be made (fake table only)
};

// Reads a stand-in log; a line that is not a call is reported in `error`.
std::vector<EngineCall> ReadCallLog(const std::string& path, std::string& error);

// The names in order, blank-separated; failed calls are marked with '!'.
std::string CallNames(const std::vector<EngineCall>& calls);

struct SpawnArguments {
  int64_t frame;  // 0: before the first frame
  std::array<float, 3> position;
  std::array<float, 4> rotation;
  std::array<float, 3> size;
  int32_t shape;
};

struct RunTrace {
  std::vector<SpawnArguments> spawns;
  std::vector<int64_t> shutdownFrames;  // frames whose body called cvShutdown
  int64_t frames = 0;                   // frames whose body ran
};

// Splits a sequence of calls into complete runs, each of the form
//   InitCorvaneEngine cvInitPhysics cvCreateGround <spawn>
//   { cvIsShutdown cvBeginScene cvDrawGround [<spawn>] [cvShutdown]
//     cvDrawObjs cvRender cvSimulationStep(0) cvSimulationStep(0) }
//   cvIsShutdown cvShutdown
// with <spawn> = cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx.
// Any other call, a failed call or a missing call is reported in `error`
// with its position.
std::vector<RunTrace> SplitRuns(const std::vector<EngineCall>& calls, std::string& error);

}  // namespace cv01::test
