// How many heap allocations the engine's own code makes per physics step and
// per spawn. Required: none; the step and the spawn work in storage made
// once, when the engine starts.
//
// Method: this executable replaces malloc, calloc, realloc and the aligned
// allocators with forwarders to the C library that count every allocation
// made in the process (operator new, ODE's own allocator and the C library's
// internal ones all end in them). ODE allocates too, inside the engine's
// calls, so the engine is not expected to allocate nothing; it is expected
// to allocate exactly what ODE allocates for the same ODE calls. The test
// runs the demo's schedule (a box every 110 steps, sizes and rotations from
// the demo's generator) twice in fresh worlds: once through the engine's
// exports, once written directly on ODE with the engine's parameters,
// conversions and near-pair callback. Both compute the same trajectory to the
// last bit (checked), so ODE makes the same allocations on both sides, and
// the difference per call is the engine's own. A first run on raw ODE takes
// the process's one-time allocations (ODE's per-thread collision data, the C
// library's buffers) before anything is counted.
//
// As a second view, ODE's allocation hooks (dSetAllocHandler and its
// siblings) count separately what ODE allocates through its own allocator;
// the rest is reported as allocated outside ODE's allocator.
//
// Each run prints one "alloc-report ..." line, which corvane_bench reads.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "CorvaneEngine.h"
#include "UniformRandom.h"
#include "Worlds.h"

// ---- Counting allocator ---------------------------------------------------

// The sanitizers bring their own malloc; under them this test has nothing to
// count with (CMake leaves it out of CORVANE_SANITIZE builds, this catches
// sanitizer flags given some other way).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_ALLOC_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CORVANE_ALLOC_COUNTING 0
#endif
#endif
#ifndef CORVANE_ALLOC_COUNTING
#define CORVANE_ALLOC_COUNTING 1
#endif

#if CORVANE_ALLOC_COUNTING
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gOdeAllocations{0};
[[maybe_unused]] void Count() { gAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
  Count();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *result = p;
  return 0;
}
void* valloc(size_t size) {
  Count();
  return __libc_memalign(4096, size);
}
}
#endif  // CORVANE_ALLOC_COUNTING

namespace {

void* OdeAlloc(dsizeint size) {
  gOdeAllocations.fetch_add(1, std::memory_order_relaxed);
  return malloc(size);
}
void* OdeRealloc(void* pointer, dsizeint /*oldSize*/, dsizeint newSize) {
  gOdeAllocations.fetch_add(1, std::memory_order_relaxed);
  return realloc(pointer, newSize);
}
void OdeFree(void* pointer, dsizeint /*size*/) { free(pointer); }

// Allocations made while `call` runs: all of them, and those through ODE's hooks.
struct Counted {
  long all = 0;
  long viaOde = 0;
};
template <typename Call>
Counted CountDuring(Call&& call) {
  const long all = gAllocations.load();
  const long ode = gOdeAllocations.load();
  call();
  return {gAllocations.load() - all, gOdeAllocations.load() - ode};
}

// ---- The demo's schedule on either side -------------------------------------
// The two sides are the physics benchmark's (bench/Worlds.h): the engine
// through its exports, and the same schedule written directly on ODE.

using bench::EngineWorld;
using bench::NextSpawn;
using bench::RawWorld;
using bench::SpawnValues;
using bench::World;

const dReal* Position(const World& side, int index) { return dBodyGetPosition(side.Body(index)); }

struct RunCounts {
  std::vector<Counted> spawns;
  std::vector<Counted> steps;
};

// The demo's schedule: box 1, then per frame a box every 55th frame and two
// steps, until `boxes` boxes have had their 110 steps.
RunCounts RunSchedule(World& side, int boxes) {
  RunCounts counts;
  cv01::UniformRandom random;
  side.Create();
  counts.spawns.reserve(static_cast<std::size_t>(boxes));
  counts.steps.reserve(static_cast<std::size_t>(boxes) * bench::kStepsPerSpawn);
  auto spawn = [&] {
    const SpawnValues v = NextSpawn(random);
    counts.spawns.push_back(CountDuring([&] { side.SpawnDemoBox(v); }));
  };
  spawn();
  for (int frame = 1; frame < bench::kFramesPerSpawn * boxes; ++frame) {
    if (frame % bench::kFramesPerSpawn == 0) spawn();
    for (int s = 0; s < bench::kStepsPerFrame; ++s) counts.steps.push_back(CountDuring([&] { side.Step(); }));
  }
  return counts;
}

// 10000 boxes on a grid without stepping, then `extra` spawns that recycle
// the oldest slots.
std::vector<Counted> RunRecycling(World& side, int extra) {
  cv01::UniformRandom random;
  side.Create();
  std::vector<Counted> recycled;
  recycled.reserve(static_cast<std::size_t>(extra));
  for (int i = 0; i < 10000 + extra; ++i) {
    const SpawnValues v = NextSpawn(random);
    const float x = static_cast<float>(i % 100) * 1.5F;
    const float y = static_cast<float>(i / 100 % 100) * 1.5F;
    const Counted c = CountDuring([&] { side.Spawn(0, x, y, 0.5F, v.ax, v.ay, v.az, v.angle, v.sx, v.sy, v.sz); });
    if (i >= 10000) recycled.push_back(c);
  }
  return recycled;
}

struct Difference {
  long engineAll = 0;
  long rawAll = 0;
  long engineOutsideOde = 0;
  long rawOutsideOde = 0;
  long mostExtraInOneCall = 0;
  long callsWithExtra = 0;
};

Difference Compare(const std::vector<Counted>& engine, const std::vector<Counted>& raw) {
  Difference d;
  for (std::size_t i = 0; i < engine.size() && i < raw.size(); ++i) {
    d.engineAll += engine[i].all;
    d.rawAll += raw[i].all;
    d.engineOutsideOde += engine[i].all - engine[i].viaOde;
    d.rawOutsideOde += raw[i].all - raw[i].viaOde;
    const long extra = engine[i].all - raw[i].all;
    if (extra != 0) ++d.callsWithExtra;
    if (extra > d.mostExtraInOneCall) d.mostExtraInOneCall = extra;
  }
  return d;
}

void Report(const char* what, std::size_t calls, const Difference& d) {
  std::printf(
      "alloc-report %s calls %zu engine-total %ld raw-total %ld calls-with-extra %ld most-extra %ld "
      "engine-outside-ode %ld raw-outside-ode %ld\n",
      what, calls, d.engineAll, d.rawAll, d.callsWithExtra, d.mostExtraInOneCall, d.engineOutsideOde, d.rawOutsideOde);
  std::fflush(stdout);
}

// The engine's traces (CreateObject..., Receive...) go to /dev/null while
// the schedules run; the stream and its buffer stay the same.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

// Runs `run` (one of the runs above) on a throw-away raw world first, which
// takes the process's one-time allocations, then on `engine` and on `raw`,
// with the traces silenced; returns the engine's counts and the raw side's.
template <typename Run>
auto RunBothSides(World& engine, World& raw, Run run) {
  RawWorld warmUp;
  QuietStdout quiet;
  run(warmUp);
  auto engineCounts = run(engine);
  auto rawCounts = run(raw);
  return std::make_pair(std::move(engineCounts), std::move(rawCounts));
}

class Allocations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CORVANE_ALLOC_COUNTING) GTEST_SKIP() << "built with a sanitizer's malloc: nothing to count with";
  }
  static void SetUpTestSuite() {
    dSetAllocHandler(&OdeAlloc);
    dSetReallocHandler(&OdeRealloc);
    dSetFreeHandler(&OdeFree);
  }
};

constexpr int kScheduleBoxes = 30;

TEST_F(Allocations, TheCounterSeesOdeAllocating) {
  RawWorld raw;
  cv01::UniformRandom random;
  raw.Create();
  const Counted c = CountDuring([&] { raw.SpawnDemoBox(NextSpawn(random)); });
  EXPECT_GT(c.all, 0) << "a new body and geometry come from the heap";
  EXPECT_GT(c.viaOde, 0);
}

TEST_F(Allocations, NoneByTheEngineItselfPerStepOrPerSpawn) {
  EngineWorld engine;
  RawWorld raw;
  const auto [engineCounts, rawCounts] =
      RunBothSides(engine, raw, [](World& side) { return RunSchedule(side, kScheduleBoxes); });

  ASSERT_EQ(engineCounts.steps.size(), rawCounts.steps.size());
  ASSERT_EQ(engineCounts.spawns.size(), rawCounts.spawns.size());
  const Difference steps = Compare(engineCounts.steps, rawCounts.steps);
  const Difference spawns = Compare(engineCounts.spawns, rawCounts.spawns);
  Report("step", engineCounts.steps.size(), steps);
  Report("spawn", engineCounts.spawns.size(), spawns);

  // The same trajectory to the last bit, hence the same work for ODE.
  for (int i = 0; i < kScheduleBoxes; ++i) {
    EXPECT_EQ(std::memcmp(Position(engine, i), Position(raw, i), 3 * sizeof(dReal)), 0) << "box " << i;
  }
  EXPECT_EQ(steps.engineAll, steps.rawAll);
  EXPECT_EQ(steps.callsWithExtra, 0);
  EXPECT_EQ(spawns.engineAll, spawns.rawAll);
  EXPECT_EQ(spawns.callsWithExtra, 0);
  // ODE allocates on both sides, so the comparison is not empty.
  EXPECT_GT(spawns.rawAll, 0);
}

// The comparison would show an allocation of the engine's own: the engine
// with one more malloc per step against raw ODE.
class AllocatingEngineWorld final : public World {
 public:
  void Create() override { engine_.Create(); }
  int Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
            float sy, float sz) override {
    return engine_.Spawn(shape, x, y, z, ax, ay, az, angle, sx, sy, sz);
  }
  void SpawnDemoBox(const SpawnValues& v) override { engine_.SpawnDemoBox(v); }
  void Step() override {
    engine_.Step();
    void* volatile block = std::malloc(16);
    std::free(block);
  }
  int BodyCount() const override { return engine_.BodyCount(); }
  dBodyID Body(int index) const override { return engine_.Body(index); }

 private:
  EngineWorld engine_;
};

TEST_F(Allocations, AnAllocationOfTheEngineWouldShow) {
  constexpr int kBoxes = 3;
  AllocatingEngineWorld engine;
  RawWorld raw;
  const auto [engineCounts, rawCounts] =
      RunBothSides(engine, raw, [](World& side) { return RunSchedule(side, kBoxes); });
  const Difference steps = Compare(engineCounts.steps, rawCounts.steps);
  EXPECT_EQ(steps.callsWithExtra, static_cast<long>(engineCounts.steps.size()));
  EXPECT_EQ(steps.mostExtraInOneCall, 1);
  EXPECT_EQ(steps.engineAll - steps.rawAll, static_cast<long>(engineCounts.steps.size()));
}

TEST_F(Allocations, NoneByTheEngineItselfPerRecyclingSpawn) {
  constexpr int kExtra = 200;
  EngineWorld engine;
  RawWorld raw;
  const auto [engineCounts, rawCounts] =
      RunBothSides(engine, raw, [](World& side) { return RunRecycling(side, kExtra); });
  const Difference d = Compare(engineCounts, rawCounts);
  Report("recycling-spawn", engineCounts.size(), d);
  EXPECT_EQ(d.engineAll, d.rawAll);
  EXPECT_EQ(d.callsWithExtra, 0);
}

}  // namespace
