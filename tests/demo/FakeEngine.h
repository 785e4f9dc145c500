// An engine table for testing the run logic without any library. It records
// every call, keeps the engine's shut-down flag (InitCorvaneEngine clears it,
// cvShutdown sets it, cvIsShutdown returns it), can shut down by itself after
// a given number of frames in a run (as Escape does), and can make chosen
// calls fail as a missing library or entry point would.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "EngineCallLog.h"
#include "EngineCalls.h"

namespace cv01::test {

class FakeEngine final : public EngineCalls {
 public:
  // Frames after which the engine shuts itself down, one entry per run; 0,
  // or a run beyond the list, never.
  std::vector<int64_t> shutdownAfter;
  // Decides whether the n-th call (from 1) of a function fails.
  std::function<bool(EngineFunction, int64_t n)> fails;
  // Replaces cvIsShutdown's result; gets the run's frame count so far and
  // the flag.
  std::function<int32_t(int64_t framesThisRun, int32_t flag)> shutdownResult;

  std::vector<EngineCall> calls;

  int64_t CallsOf(EngineFunction function) const;

  int32_t InitCorvaneEngine() override;
  int32_t cvInitPhysics() override { return Enter({EngineFunction::cvInitPhysics}); }
  int32_t cvCreateGround() override { return Enter({EngineFunction::cvCreateGround}); }
  int32_t cvSetObjPos(float x, float y, float z) override {
    return Enter({EngineFunction::cvSetObjPos, {x, y, z, 0.0F}});
  }
  int32_t cvSetObjRot(float ax, float ay, float az, float angle) override {
    return Enter({EngineFunction::cvSetObjRot, {ax, ay, az, angle}});
  }
  int32_t cvSetObjSize(float sx, float sy, float sz) override {
    return Enter({EngineFunction::cvSetObjSize, {sx, sy, sz, 0.0F}});
  }
  int32_t cvCreateObjEx(int32_t shape) override { return Enter({EngineFunction::cvCreateObjEx, {}, shape}); }
  int32_t cvIsShutdown() override;
  int32_t cvBeginScene() override { return Enter({EngineFunction::cvBeginScene}); }
  int32_t cvDrawGround() override { return Enter({EngineFunction::cvDrawGround}); }
  int32_t cvDrawObjs() override { return Enter({EngineFunction::cvDrawObjs}); }
  int32_t cvRender() override;
  int32_t cvSimulationStep(int32_t pause) override { return Enter({EngineFunction::cvSimulationStep, {}, pause}); }
  int32_t cvShutdown() override;

 private:
  // Records the call; throws EngineCallError when it is to fail.
  int32_t Enter(EngineCall call);

  std::map<EngineFunction, int64_t> counts_;
  int64_t runs_ = 0;
  int64_t framesThisRun_ = 0;
  int32_t shutdownFlag_ = 0;
};

}  // namespace cv01::test
