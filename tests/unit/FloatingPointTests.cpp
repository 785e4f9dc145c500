// The host's floating-point state neither stops nor changes the engine, and
// every export gives it back as it found it: hosts that unmask exceptions
// (Delphi's Win64 default MXCSR 0x1900), round another way, or flush
// denormals to zero.
#include <ode/ode.h>

#if !defined(_WIN32)
#include <fenv.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CorvaneEngine.h"
#include "DemoSchedule.h"
#include "EngineFixture.h"
#include "EveryExport.h"
#include "HostMxcsr.h"

namespace corvane::testing {
namespace {

// Invalid operation, division by zero and overflow unmasked: on Linux as a
// C host does it (which unmasks them for the x87 unit too), and MXCSR
// 0x1900 as Delphi's Win64 programs start.
void UnmaskAsDelphiDoes() {
#if !defined(_WIN32)
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
  WriteMxcsr(0x1900);
}

// Hosts' MXCSR values: control bits and, in some, exception flags standing.
struct HostState {
  const char* what;
  std::uint32_t mxcsr;
};
const HostState kHosts[] = {
    {"invalid, zero-divide and overflow unmasked (Delphi, Win64)", 0x1900},
    {"every exception unmasked, flags standing", 0x003F},
    {"rounding toward zero", 0x7F80},
    {"rounding up, precision flag standing", 0x5FA0},
    {"rounding down", 0x3F80},
    {"flush-to-zero and denormals-are-zero", 0x9FC0},
};

// The demo's schedule through the exports, windowed on the scripted
// platform: a box every 55 frames, two steps a frame. The spawns' values
// are drawn before the host's state is set, so that only the engine's work
// runs in it.
std::vector<bench::SpawnValues> DemoSpawns(int frames) {
  cv01::UniformRandom random;
  std::vector<bench::SpawnValues> spawns;
  for (int frame = 0; frame <= frames; frame += bench::kFramesPerSpawn) spawns.push_back(bench::NextSpawn(random));
  return spawns;
}

void RunDemoSchedule(int frames, const std::vector<bench::SpawnValues>& spawns) {
  InitCorvaneEngine();
  cvInitPhysics();
  cvCreateGround();
  std::size_t spawned = 0;
  const auto spawn = [&] {
    const bench::SpawnValues& v = spawns.at(spawned++);
    cvSetObjPos(bench::kSpawnX, bench::kSpawnY, bench::kSpawnZ);
    cvSetObjRot(v.ax, v.ay, v.az, v.angle);
    cvSetObjSize(v.sx, v.sy, v.sz);
    cvCreateObjEx(CV_SHAPE_BOX);
  };
  bench::FrameCounter counter;
  spawn();
  for (int frame = 0; frame < frames && cvIsShutdown() == 0; ++frame) {
    cvBeginScene();
    cvDrawGround();
    if (counter.NextFrameSpawns()) spawn();
    cvDrawObjs();
    cvRender();
    for (int step = 0; step < bench::kStepsPerFrame; ++step) cvSimulationStep(0);
  }
  cvShutdown();
}

// Every object's position and rotation, bit for bit.
std::vector<dReal> Poses() {
  std::vector<dReal> poses;
  const EngineState& state = Engine();
  for (int i = 0; i < state.objects.fillCount; ++i) {
    const dBodyID body = state.objects.slots[i].body;
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    poses.insert(poses.end(), p, p + 3);
    poses.insert(poses.end(), q, q + 4);
  }
  return poses;
}

class HostFpState : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    original_ = ReadMxcsr();
  }
  void TearDown() override {
    WriteMxcsr(original_);
    EngineFixture::TearDown();
  }
  std::uint32_t original_ = 0;
};

TEST_F(HostFpState, EveryExportGivesTheHostsStateBack) {
  for (const HostState& host : kHosts) {
    StartOver();
    StdoutOf([&] {
      // Twice: the first round opens the window and makes the world, the
      // second works in them.
      for (int round = 0; round < 2; ++round) {
        for (const ExportCall& call : EveryGuardedCall()) {
          WriteMxcsr(host.mxcsr);
          call.call();
          const std::uint32_t after = ReadMxcsr();
          WriteMxcsr(original_);
          EXPECT_EQ(after, host.mxcsr) << call.name << " with the host's " << host.what;
        }
      }
    });
  }
}

// A short run of the schedule per host, with spawns and contacts.
TEST_F(HostFpState, TheHostsRoundingGivesBitIdenticalPiles) {
  constexpr int kFrames = 400;  // 8 boxes, the first ones resting on the ground
  const std::vector<bench::SpawnValues> spawns = DemoSpawns(kFrames);
  StdoutOf([&] { RunDemoSchedule(kFrames, spawns); });
  const std::vector<dReal> reference = Poses();
  ASSERT_EQ(reference.size(), 8u * 7u);
  for (const HostState& host : kHosts) {
    if ((host.mxcsr & 0x1F80u) != 0x1F80u) continue;  // unmasked hosts: the next test
    StartOver();
    StdoutOf([&] {
      WriteMxcsr(host.mxcsr);
      RunDemoSchedule(kFrames, spawns);
      WriteMxcsr(original_);
    });
    const std::vector<dReal> poses = Poses();
    ASSERT_EQ(poses.size(), reference.size()) << host.what;
    EXPECT_EQ(std::memcmp(poses.data(), reference.data(), poses.size() * sizeof(dReal)), 0)
        << "the pile differs with the host's " << host.what;
  }
}

// The physics library raises invalid operations in its ordinary work (the
// 64-bit DLL stopped at frame 1411 of the schedule with no window). 3000
// frames, 55 boxes in a pile: the whole schedule (109 945 frames) takes
// hours.
TEST_F(HostFpState, UnmaskedExceptionsRunTheDemoSchedule) {
  constexpr int kFrames = 3000;
  const std::vector<bench::SpawnValues> spawns = DemoSpawns(kFrames);
  EXPECT_EXIT(
      {
        StdoutOf([&] {
          UnmaskAsDelphiDoes();
          RunDemoSchedule(kFrames, spawns);
          // The host's own flags aside (its loop computes too).
          const std::uint32_t after = ReadMxcsr() & ~0x3Fu;
          WriteMxcsr(original_);
          std::fprintf(stderr, "%d boxes, host MXCSR control %#x\n", Engine().objects.fillCount, unsigned(after));
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "55 boxes, host MXCSR control 0x1900");
}

}  // namespace
}  // namespace corvane::testing
