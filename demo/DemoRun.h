// The demo's simulation run: what one press of "Begin Simulation!!" does,
// kept apart from the form so that it can be driven without one.
//
// A run opens the engine, builds the physics scene, drops a first box and
// then runs frames until the engine reports that it has shut down. Every
// frame draws the scene, presents it, advances the physics by two steps and,
// every 55 frames, drops another box; in the frame in which the 2000th box
// (counted since the program started) is dropped the run shuts the engine
// down itself. The two counters and the random sequence carry on from one
// run to the next: after a run that stopped at the 2000th box, later runs end
// only when the engine shuts down.
//
// Failed engine calls (the library or a function of it cannot be bound):
// RunSimulation and SpawnBox go on with their next statement, StepPhysics and
// CountFrame give up at once and their caller goes on with its next
// statement. The first failure of a run is reported once, and the run then
// ends at the top of the next frame with its closing cvShutdown, so that a
// missing engine never keeps the program looping.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "EngineCalls.h"
#include "UniformRandom.h"

namespace cv01 {

enum class RunOutcome {
  Ignored,         // a run was already going on; nothing was done
  Finished,        // the run ended; every engine call could be made
  EngineUnusable,  // the run ended early: an engine call could not be made
};

class DemoRun {
 public:
  using FailureReport = std::function<void(const EngineCallError&)>;

  // Writes "CV01: <what>; the run ends" to standard error.
  static void ReportToStandardError(const EngineCallError& error);

  DemoRun(EngineCalls& engine, UniformRandom& random, FailureReport report = ReportToStandardError);

  // How the first failed engine call of a run is reported.
  void SetFailureReport(FailureReport report) { report_ = std::move(report); }

  // Called once in every frame, right after cvRender: the place where the
  // form handles its own pending events.
  void SetFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

  // One press of the button: one whole simulation. A call made while a run
  // is going on (from the frame hook) is ignored.
  RunOutcome RunSimulation();
  // Makes the running simulation end at the top of its next frame, as if the
  // engine had shut down (the form was closed).
  void RequestEnd() { endRequested_ = true; }
  bool Running() const { return running_; }

  // Sets the pending spawn parameters and creates one box; draws exactly
  // five random numbers.
  void SpawnBox();
  // Advances the physics `steps` times; none for 0 or less.
  void StepPhysics(int16_t steps);
  // The per-frame counting: a spawn every 55 frames, the stop at the 2000th.
  void CountFrame();

  int32_t FramesSinceSpawn() const { return framesSinceSpawn_; }
  int32_t SpawnCount() const { return spawnCount_; }

 private:
  // One statement of a procedure that resumes at its next statement when an
  // engine call fails.
  template <typename Statement>
  void ResumeNext(Statement&& statement);
  void NoteFailure(const EngineCallError& error);
  bool EngineReportsShutdown();

  EngineCalls& engine_;
  UniformRandom& random_;
  FailureReport report_;
  std::function<void()> frameHook_;

  // Frames counted since the last spawn, and spawns since the program
  // started; neither is ever reset.
  int32_t framesSinceSpawn_ = 0;
  int32_t spawnCount_ = 0;

  bool running_ = false;
  bool endRequested_ = false;
  bool callFailed_ = false;
};

}  // namespace cv01
