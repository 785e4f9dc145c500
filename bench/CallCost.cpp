// What a call through the exports' gate costs (the thread check, the
// floating-point environment, the exception barrier), against the same work
// called directly, and what the floating-point environment alone costs, for
// a host whose state is the engine's (nothing to switch) and for one that
// unmasks exceptions (Delphi's MXCSR 0x1900: switched there and back on
// every call), set beside one physics step of the demo's pile of 55 boxes.
#include <cstdint>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "DemoSchedule.h"
#include "HostMxcsr.h"
#include "core/EngineState.h"
#include "core/FloatingPointState.h"
#include "window/FrameCycle.h"

namespace bench {

namespace {

using corvane::testing::ReadMxcsr;
using corvane::testing::WriteMxcsr;

// Nanoseconds per call of `call`, the median of the repetitions.
template <typename Call>
double NsPerCall(const Options& options, long calls, Call call) {
  std::vector<double> ns;
  for (int rep = 0; rep < options.repetitions; ++rep) {
    volatile std::int32_t sink = 0;
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < calls; ++i) sink = sink + call();
    ns.push_back(Seconds(start, Clock::now()) * 1e9 / double(calls));
  }
  return Median(ns);
}

std::int32_t GuardOnly() {
  corvane::HostFloatingPoint guard;
  return 1;
}

// The demo's first 55 boxes, dropped and stepped for 3000 frames.
void DemoPile() {
  cvInitPhysics();
  cvCreateGround();
  cv01::UniformRandom random;
  FrameCounter counter;
  const auto spawn = [&random] {
    const SpawnValues v = NextSpawn(random);
    cvSetObjPos(kSpawnX, kSpawnY, kSpawnZ);
    cvSetObjRot(v.ax, v.ay, v.az, v.angle);
    cvSetObjSize(v.sx, v.sy, v.sz);
    cvCreateObjEx(CV_SHAPE_BOX);
  };
  spawn();
  for (int frame = 0; frame < 3000; ++frame) {
    if (counter.NextFrameSpawns()) spawn();
    for (int step = 0; step < kStepsPerFrame; ++step) cvSimulationStep(0);
  }
}

}  // namespace

void CallSection(const Options& options, std::vector<Row>& rows) {
  const long calls = options.quick ? 2000000 : 20000000;
  const std::uint32_t host = ReadMxcsr();

  const double direct = NsPerCall(options, calls, [] { return corvane::window::IsShutdown(corvane::Engine().frame); });
  const double exported = NsPerCall(options, calls, [] { return cvIsShutdown(); });
  const double guard = NsPerCall(options, calls, GuardOnly);
  WriteMxcsr(0x1900);
  const double exportedDelphi = NsPerCall(options, calls, [] { return cvIsShutdown(); });
  const double guardDelphi = NsPerCall(options, calls, GuardOnly);
  WriteMxcsr(host);

  DemoPile();
  const int steps = options.quick ? 50 : 200;
  const double step = NsPerCall(options, steps, [] { return cvSimulationStep(0); });
  Progress("calls: cvIsShutdown %.1f ns (direct %.1f), guard %.1f ns (Delphi host %.1f), step %.0f ns", exported,
           direct, guard, guardDelphi, step);

  rows.push_back({"calls", "cvIsShutdown through the gate vs direct, ns", Format("%.2f", exported),
                  Format("%.2f", direct), Format("%.2f", exported / direct),
                  "thread check, floating-point environment, exception barrier"});
  rows.push_back({"calls", "cvIsShutdown, Delphi host (MXCSR 0x1900) vs engine's own, ns",
                  Format("%.2f", exportedDelphi), Format("%.2f", exported), Format("%.2f", exportedDelphi / exported),
                  "the environment is switched there and back on every call"});
  rows.push_back({"calls", "floating-point environment alone vs cvIsShutdown, ns", Format("%.2f", guard),
                  Format("%.2f", exported), Format("%.3f", guard / exported), "host already in the engine's state"});
  rows.push_back({"calls", "floating-point environment, Delphi host, vs one step of 55 boxes, ns",
                  Format("%.2f", guardDelphi), Format("%.0f", step), Format("%.2g", guardDelphi / step),
                  Format("a demo frame makes 7 calls: %.2g of a frame's two steps", 7 * guardDelphi / (2 * step))});
}

}  // namespace bench
