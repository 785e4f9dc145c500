/*
 * Records and counts each engine call through Enter, which also decides whether it fails. The
 * methods here call Enter before touching the run state, so a failed call throws and leaves the
 * run number, frame count and flag as they were.
 */
#include "FakeEngine.h"

#include <string>

namespace cv01::test {

int64_t FakeEngine::CallsOf(EngineFunction function) const {
  const auto found = counts_.find(function);
  return found == counts_.end() ? 0 : found->second;
}

int32_t FakeEngine::Enter(EngineCall call) {
  const int64_t n = ++counts_[call.function];
  if (fails && fails(call.function, n)) {
    call.failed = true;
    calls.push_back(call);
    throw EngineCallError(FunctionName(call.function),
                          std::string("cannot call ") + FunctionName(call.function) + " (test)");
  }
  calls.push_back(call);
  return 1;
}

int32_t FakeEngine::InitCorvaneEngine() {
  Enter({EngineFunction::InitCorvaneEngine});
  ++runs_;
  framesThisRun_ = 0;
  shutdownFlag_ = 0;
  return 1;
}

int32_t FakeEngine::cvIsShutdown() {
  Enter({EngineFunction::cvIsShutdown});
  return shutdownResult ? shutdownResult(framesThisRun_, shutdownFlag_) : shutdownFlag_;
}

// With shutdownAfter = {3, 0}, the third cvRender of run 1 sets the flag, and run 2 goes on until
// cvShutdown is called.
int32_t FakeEngine::cvRender() {
  Enter({EngineFunction::cvRender});
  ++framesThisRun_;
  const auto run = static_cast<size_t>(runs_);
  if (run >= 1 && run <= shutdownAfter.size() && shutdownAfter[run - 1] > 0 &&
      framesThisRun_ == shutdownAfter[run - 1]) {
    shutdownFlag_ = 1;
  }
  return 0;
}

int32_t FakeEngine::cvShutdown() {
  Enter({EngineFunction::cvShutdown});
  shutdownFlag_ = 1;
  return 0;
}

}  // namespace cv01::test
