#include "DemoRun.h"

#include <cstdio>
#include <utility>

#include "DropSchedule.h"

namespace cv01 {
namespace {

constexpr int32_t kBoxShape = 0;
// cvSimulationStep's flag for "advance the world by one step".
constexpr int32_t kAdvance = 0;

}  // namespace

void DemoRun::ReportToStandardError(const EngineCallError& error) {
  std::fprintf(stderr, "CV01: %s; the run ends\n", error.what());
  std::fflush(stderr);
}

DemoRun::DemoRun(EngineCalls& engine, UniformRandom& random, FailureReport report)
    : engine_(engine), random_(random), report_(std::move(report)) {}

template <typename Statement>
void DemoRun::ResumeNext(Statement&& statement) {
  try {
    statement();
  } catch (const EngineCallError& error) {
    NoteFailure(error);
  }
}

void DemoRun::NoteFailure(const EngineCallError& error) {
  if (!callFailed_) {
    callFailed_ = true;
    if (report_) {
      report_(error);
    }
  }
}

bool DemoRun::EngineReportsShutdown() {
  // Only the low 16 bits of the result count, read as a signed 16-bit value.
  const auto flag = static_cast<int16_t>(static_cast<uint16_t>(engine_.cvIsShutdown()));
  return flag != 0;
}

RunOutcome DemoRun::RunSimulation() {
  if (running_) {
    return RunOutcome::Ignored;
  }
  running_ = true;
  endRequested_ = false;
  callFailed_ = false;
  struct RunningFlag {
    bool& running;
    ~RunningFlag() { running = false; }
  } runningFlag{running_};

  ResumeNext([&] { engine_.InitCorvaneEngine(); });
  ResumeNext([&] { engine_.cvInitPhysics(); });
  ResumeNext([&] { engine_.cvCreateGround(); });
  ResumeNext([&] { SpawnBox(); });

  for (;;) {
    // Not an engine call: the way out after a failed call or a closed form.
    if (callFailed_ || endRequested_) {
      break;
    }
    bool shutDown = false;
    ResumeNext([&] { shutDown = EngineReportsShutdown(); });
    if (shutDown) {
      break;
    }
    ResumeNext([&] { engine_.cvBeginScene(); });
    ResumeNext([&] { engine_.cvDrawGround(); });
    ResumeNext([&] { CountFrame(); });
    ResumeNext([&] { engine_.cvDrawObjs(); });
    ResumeNext([&] { engine_.cvRender(); });
    if (frameHook_) {
      frameHook_();
    }
    ResumeNext([&] { StepPhysics(kStepsPerFrame); });
  }

  ResumeNext([&] { engine_.cvShutdown(); });
  return callFailed_ ? RunOutcome::EngineUnusable : RunOutcome::Finished;
}

void DemoRun::SpawnBox() {
  ResumeNext([&] { engine_.cvSetObjPos(kSpawnX, kSpawnY, kSpawnZ); });
  ResumeNext([&] {
    // Drawn one by one, so that the order is fixed, and before the call, so
    // that a failed call still uses up its numbers.
    const float r1 = random_.Next();
    const float r2 = random_.Next();
    const float r3 = random_.Next();
    const float r4 = random_.Next();
    engine_.cvSetObjRot(r1, r2, r3, r4 * kAngleFactor);
  });
  ResumeNext([&] {
    const float r5 = random_.Next();
    engine_.cvSetObjSize(r5 * kLengthFactor, kBoxWidth, kBoxHeight);
  });
  ResumeNext([&] { engine_.cvCreateObjEx(kBoxShape); });
  framesSinceSpawn_ = 0;
  spawnCount_ += 1;
}

void DemoRun::StepPhysics(int16_t steps) {
  for (int step = 0; step < steps; ++step) {
    engine_.cvSimulationStep(kAdvance);
  }
}

void DemoRun::CountFrame() {
  framesSinceSpawn_ += 1;
  if (framesSinceSpawn_ == kFramesPerSpawn) {
    SpawnBox();
  }
  if (spawnCount_ == kStopSpawnCount) {
    engine_.cvShutdown();
  }
}

}  // namespace cv01
