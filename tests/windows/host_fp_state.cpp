// CorvaneEngine.dll under a host that unmasks floating-point exceptions as
// Delphi's Win64 programs do (MXCSR 0x1900: invalid operation, division by
// zero and overflow unmasked): the demo's schedule without a window (the
// physics library's ordinary work raises invalid operations; this host
// stopped at frame 1411 with STATUS_FLOAT_INVALID_OPERATION), with the
// host's state checked after every call. 3000 frames, 55 boxes: the whole
// schedule takes hours.
// Exit 0 when it holds; one line per fault otherwise. Where the processor
// raises no unmasked floating-point exception (qemu's i386 emulation), the
// run proves the hand-back of the host's state only, and says so.
#include <cstdint>
#include <cstdio>

#include "CorvaneEngine.h"
#include "DemoSchedule.h"
#include "FpTraps.h"
#include "HostMxcsr.h"

namespace {

using corvane::testing::ReadMxcsr;
using corvane::testing::WriteMxcsr;

constexpr std::uint32_t kHost = 0x1900;
constexpr int kFrames = 3000;
int faults = 0;

// Every call: the host's control bits as they were (its own work may add
// flags, the engine's may not: they are cleared before each call).
template <typename Call>
void Checked(const char* name, Call call) {
  WriteMxcsr(kHost);
  call();
  const std::uint32_t after = ReadMxcsr();
  if (after != kHost && faults < 10) {
    std::printf("FAIL: %s left MXCSR %#x, the host had %#x\n", name, unsigned(after), unsigned(kHost));
    ++faults;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (CorvaneFpTrapProbe(argc, argv)) return 0;
  cv01::UniformRandom random;
  bench::FrameCounter counter;
  int boxes = 0;
  const auto spawn = [&] {
    const bench::SpawnValues v = bench::NextSpawn(random);
    Checked("cvSetObjPos", [] { cvSetObjPos(bench::kSpawnX, bench::kSpawnY, bench::kSpawnZ); });
    Checked("cvSetObjRot", [&] { cvSetObjRot(v.ax, v.ay, v.az, v.angle); });
    Checked("cvSetObjSize", [&] { cvSetObjSize(v.sx, v.sy, v.sz); });
    Checked("cvCreateObjEx", [&] { boxes += cvCreateObjEx(CV_SHAPE_BOX) >= 0; });
  };
  Checked("cvInitPhysics", [] { cvInitPhysics(); });
  Checked("cvCreateGround", [] { cvCreateGround(); });
  spawn();
  for (int frame = 0; frame < kFrames; ++frame) {
    if (counter.NextFrameSpawns()) spawn();
    for (int step = 0; step < bench::kStepsPerFrame; ++step) Checked("cvSimulationStep", [] { cvSimulationStep(0); });
  }
  std::fflush(stdout);
  if (boxes != 55) {
    std::printf("FAIL: %d boxes spawned, 55 expected\n", boxes);
    ++faults;
  }
  const int traps = CorvaneFpTrapsRaised("sse");
  if (traps != 1) {
    std::printf(
        "host_fp_state: %s: this run shows that every call hands the host's MXCSR back, not that no call "
        "traps\n",
        traps == 0 ? "this processor raises no unmasked floating-point exception (an emulator)"
                   : "whether this processor raises unmasked floating-point exceptions is unknown");
  }
  std::printf("\nhost_fp_state: %d frames, %d boxes with MXCSR %#x: %s\n", kFrames, boxes, unsigned(kHost),
              faults == 0 ? "passed" : "FAILED");
  return faults == 0 ? 0 : 1;
}
