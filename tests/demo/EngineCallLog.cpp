/*
 * Turns engine calls into text and back, and breaks a flat sequence of calls into runs.
 * ReadCallLog parses one call per line into EngineCall records, CallNames writes a sequence as a
 * line of names, and SplitRuns checks the sequence against the fixed order of a run. SplitRuns
 * does this through a Reader, whose position only moves forward and whose failure state is the
 * caller's error string itself. Once that string is non-empty no further call is taken, so the
 * first deviation is the one reported.
 */
#include "EngineCallLog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cv01::test {
namespace {

// Indexed by the value of EngineFunction, so the order must match the enum: cvSetObjRot is 4 and
// stands at index 4. A new function needs an entry at the same place in both.
constexpr std::array<const char*, 14> kNames = {"InitCorvaneEngine", "cvInitPhysics", "cvCreateGround", "cvSetObjPos",
                                                "cvSetObjRot",       "cvSetObjSize",  "cvCreateObjEx",  "cvIsShutdown",
                                                "cvBeginScene",      "cvDrawGround",  "cvDrawObjs",     "cvRender",
                                                "cvSimulationStep",  "cvShutdown"};

// How many float fields follow the name in a log line; at most 4, the size of EngineCall::reals.
int RealCount(EngineFunction function) {
  switch (function) {
    case EngineFunction::cvSetObjPos:
    case EngineFunction::cvSetObjSize: return 3;
    case EngineFunction::cvSetObjRot: return 4;
    default: return 0;
  }
}

bool HasInteger(EngineFunction function) {
  return function == EngineFunction::cvCreateObjEx || function == EngineFunction::cvSimulationStep;
}

// Walks a call sequence, failing with the position of the first deviation.
class Reader {
 public:
  Reader(const std::vector<EngineCall>& calls, std::string& error) : calls_(calls), error_(error) {}

  bool AtEnd() const { return next_ >= calls_.size(); }
  bool Failed() const { return !error_.empty(); }

  // A failed call never matches, so a failed optional call is not skipped over: a failed
  // cvSetObjPos inside a frame is reported by the next Take as "expected cvDrawObjs, found failed
  // cvSetObjPos".
  bool Peek(EngineFunction function) const {
    return !AtEnd() && calls_[next_].function == function && !calls_[next_].failed;
  }

  // Advances only on a match and returns null on every call after a failure. Callers can therefore
  // take several calls in a row and test Failed() once. The pointer refers into the caller's
  // vector.
  const EngineCall* Take(EngineFunction function) {
    if (Failed()) {
      return nullptr;
    }
    if (!Peek(function)) {
      std::ostringstream text;
      text << "call " << next_ << ": expected " << FunctionName(function) << ", found ";
      if (AtEnd()) {
        text << "the end";
      } else {
        text << (calls_[next_].failed ? "failed " : "") << FunctionName(calls_[next_].function);
      }
      error_ = text.str();
      return nullptr;
    }
    return &calls_[next_++];
  }

  void TakeSpawn(int64_t frame, RunTrace& run) {
    const EngineCall* position = Take(EngineFunction::cvSetObjPos);
    const EngineCall* rotation = Take(EngineFunction::cvSetObjRot);
    const EngineCall* size = Take(EngineFunction::cvSetObjSize);
    const EngineCall* create = Take(EngineFunction::cvCreateObjEx);
    if (Failed()) {
      return;
    }
    // No null checks are needed: had one of the four calls been missing, Failed() would have
    // returned above.
    run.spawns.push_back({frame,
                          {position->reals[0], position->reals[1], position->reals[2]},
                          rotation->reals,
                          {size->reals[0], size->reals[1], size->reals[2]},
                          create->integer});
  }

  void TakeStep() {
    const EngineCall* step = Take(EngineFunction::cvSimulationStep);
    if (step != nullptr && step->integer != 0) {
      // Take has already moved on, so the step just read is at next_ - 1.
      error_ = "call " + std::to_string(next_ - 1) + ": cvSimulationStep(" + std::to_string(step->integer) + ")";
    }
  }

 private:
  const std::vector<EngineCall>& calls_;
  std::string& error_;
  size_t next_ = 0;
};

}  // namespace

const char* FunctionName(EngineFunction function) { return kNames.at(static_cast<size_t>(function)); }

std::optional<EngineFunction> FunctionNamed(const std::string& name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) {
      return static_cast<EngineFunction>(i);
    }
  }
  return std::nullopt;
}

std::vector<EngineCall> ReadCallLog(const std::string& path, std::string& error) {
  std::vector<EngineCall> calls;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return calls;
  }
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    const std::optional<EngineFunction> function = FunctionNamed(name);
    // An empty line yields an empty name and is reported here too. The calls read before the bad
    // line are still returned.
    if (!function) {
      error = path + ":" + std::to_string(number) + ": not a call: " + line;
      return calls;
    }
    EngineCall call{*function};
    for (int i = 0; i < RealCount(*function); ++i) {
      std::string value;
      fields >> value;
      call.reals[static_cast<size_t>(i)] = std::strtof(value.c_str(), nullptr);
    }
    if (HasInteger(*function)) {
      fields >> call.integer;
    }
    std::string rest;
    // A missing field sets the fail state, and a successful read of one more word means there are
    // too many. Reaching the end of the line with the last argument sets only the end-of-file
    // state, which fail() ignores.
    if (fields.fail() || (fields >> rest)) {
      error = path + ":" + std::to_string(number) + ": wrong arguments: " + line;
      return calls;
    }
    calls.push_back(call);
  }
  return calls;
}

std::string CallNames(const std::vector<EngineCall>& calls) {
  std::string names;
  for (const EngineCall& call : calls) {
    if (!names.empty()) {
      names += ' ';
    }
    if (call.failed) {
      names += '!';
    }
    names += FunctionName(call.function);
  }
  return names;
}

std::vector<RunTrace> SplitRuns(const std::vector<EngineCall>& calls, std::string& error) {
  std::vector<RunTrace> runs;
  // Text left from an earlier use would count as a failure and stop the reader before its first
  // call.
  error.clear();
  Reader reader(calls, error);
  while (!reader.AtEnd() && !reader.Failed()) {
    RunTrace run;
    reader.Take(EngineFunction::InitCorvaneEngine);
    reader.Take(EngineFunction::cvInitPhysics);
    reader.Take(EngineFunction::cvCreateGround);
    reader.TakeSpawn(0, run);
    while (!reader.Failed()) {
      reader.Take(EngineFunction::cvIsShutdown);
      // cvShutdown directly after cvIsShutdown ends the run without counting a frame; further
      // down, the same call belongs to a frame's body and the frame goes on.
      if (reader.Peek(EngineFunction::cvShutdown)) {
        reader.Take(EngineFunction::cvShutdown);
        break;
      }
      // Numbered from 1, as 0 marks the spawn before the first frame. A frame that breaks off in
      // the middle is counted as well.
      const int64_t frame = ++run.frames;
      reader.Take(EngineFunction::cvBeginScene);
      reader.Take(EngineFunction::cvDrawGround);
      if (reader.Peek(EngineFunction::cvSetObjPos)) {
        reader.TakeSpawn(frame, run);
      }
      if (reader.Peek(EngineFunction::cvShutdown)) {
        reader.Take(EngineFunction::cvShutdown);
        run.shutdownFrames.push_back(frame);
      }
      reader.Take(EngineFunction::cvDrawObjs);
      reader.Take(EngineFunction::cvRender);
      reader.TakeStep();
      reader.TakeStep();
    }
    // Also reached after a failure, so the last run may be incomplete when error is set.
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace cv01::test
