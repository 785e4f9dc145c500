// How many heap allocations the engine's own code makes per physics step and
// per spawn. Required: none (spec Part 2.1 and Part 2.2, Performance
// constraints).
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
#include <vector>

#include "CorvaneEngine.h"
#include "UniformRandom.h"
#include "interface/EngineState.h"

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

struct SpawnValues {
  float ax, ay, az, angle, sx, sy, sz;
};
SpawnValues NextSpawn(cv01::UniformRandom& random) {
  SpawnValues v{};
  v.ax = random.Next();
  v.ay = random.Next();
  v.az = random.Next();
  v.angle = random.Next() * 360.0F;
  v.sx = random.Next() * 1.0F;
  v.sy = 0.2F;
  v.sz = 0.2F;
  return v;
}

class Side {
 public:
  virtual ~Side() = default;
  virtual void Create() = 0;
  virtual void SpawnDemoBox(const SpawnValues& v) = 0;
  virtual void SpawnAt(float x, float y, float z, const SpawnValues& v) = 0;
  virtual void Step() = 0;
  virtual const dReal* Position(int index) = 0;
};

// The engine through its exports (the test links the engine's own object
// files, as the unit tests do, and reads the bodies from its object table
// only to compare the trajectories).
class EngineSide final : public Side {
 public:
  void Create() override {
    cvInitPhysics();
    cvCreateGround();
  }
  void SpawnDemoBox(const SpawnValues& v) override {
    cvSetObjPos(0.1F, 0.1F, 10.25F);
    cvSetObjRot(v.ax, v.ay, v.az, v.angle);
    cvSetObjSize(v.sx, v.sy, v.sz);
    cvCreateObjEx(0);
  }
  void SpawnAt(float x, float y, float z, const SpawnValues& v) override {
    cvCreateObj(0, x, y, z, v.ax, v.ay, v.az, v.angle, v.sx, v.sy, v.sz);
  }
  void Step() override { cvSimulationStep(0); }
  const dReal* Position(int index) override {
    return dBodyGetPosition(corvane::Engine().objects.slots[index].body);
  }
};

dWorldID gWorld = nullptr;
dJointGroupID gGroup = nullptr;

void RawNearPairCallback(void*, dGeomID a, dGeomID b) {
  dBodyID bodyA = dGeomGetBody(a);
  dBodyID bodyB = dGeomGetBody(b);
  dSurfaceParameters surface{};
  surface.mode = dContactBounce | dContactSoftCFM;
  surface.mu = dInfinity;
  surface.mu2 = 0;
  surface.bounce = dReal(0.1F);
  surface.bounce_vel = dReal(0.1F);
  surface.soft_cfm = dReal(0.01F);
  dContact contacts[8];
  for (dContact& contact : contacts) contact.surface = surface;
  const int count = dCollide(a, b, 8, &contacts[0].geom, sizeof(dContact));
  for (int i = 0; i < count; ++i) {
    dJointID joint = dJointCreateContact(gWorld, gGroup, &contacts[i]);
    dJointAttach(joint, bodyA, bodyB);
  }
}

// The same on raw ODE (engine/physics/PhysicsScene.cpp and ObjectTable.cpp):
// the same parameters, conversions, spawn, recycling and step.
class RawSide final : public Side {
 public:
  RawSide() { slots_.resize(10000); }
  ~RawSide() override { Release(); }
  void Create() override {
    dInitODE();
    Release();
    dRandSetSeed(0);
    world_ = dWorldCreate();
    space_ = dHashSpaceCreate(nullptr);
    group_ = dJointGroupCreate(0);
    dWorldSetGravity(world_, 0, 0, dReal(-1.5F));
    dWorldSetCFM(world_, dReal(0.00001F));
    dWorldSetAutoDisableFlag(world_, 1);
    dWorldSetQuickStepNumIterations(world_, 64);
    dWorldSetAutoDisableAverageSamplesCount(world_, 10);
    dWorldSetContactMaxCorrectingVel(world_, dReal(0.1F));
    dWorldSetContactSurfaceLayer(world_, dReal(0.001F));
    dCreatePlane(space_, 0, 0, 1, 0);
    fill_ = 0;
    cursor_ = 0;
  }
  void SpawnDemoBox(const SpawnValues& v) override { SpawnAt(0.1F, 0.1F, 10.25F, v); }
  void SpawnAt(float x, float y, float z, const SpawnValues& v) override {
    dMass mass;
    dMassSetZero(&mass);
    dMassSetBox(&mass, dReal(0.5F), v.sx, v.sy, v.sz);
    int index = 0;
    if (fill_ < 10000) {
      index = fill_++;
    } else {
      index = cursor_;
      cursor_ = (cursor_ + 1) % fill_;
      dBodyDestroy(slots_[index].body);
      dGeomDestroy(slots_[index].geometry);
    }
    dBodyID body = dBodyCreate(world_);
    dBodySetPosition(body, x, y, z);
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, v.ax, v.ay, v.az, v.angle);
    dBodySetRotation(body, rotation);
    dBodySetData(body, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    dGeomID geometry = dCreateBox(space_, v.sx, v.sy, v.sz);
    dGeomSetBody(geometry, body);
    dBodySetMass(body, &mass);
    slots_[index] = {body, geometry};
  }
  void Step() override {
    gWorld = world_;
    gGroup = group_;
    dSpaceCollide(space_, nullptr, &RawNearPairCallback);
    dWorldQuickStep(world_, dReal(0.02F));
    dJointGroupEmpty(group_);
  }
  const dReal* Position(int index) override { return dBodyGetPosition(slots_[index].body); }

 private:
  void Release() {
    if (group_ != nullptr) dJointGroupDestroy(group_);
    if (space_ != nullptr) dSpaceDestroy(space_);
    if (world_ != nullptr) dWorldDestroy(world_);
    group_ = nullptr;
    space_ = nullptr;
    world_ = nullptr;
  }
  struct Slot {
    dBodyID body = nullptr;
    dGeomID geometry = nullptr;
  };
  dWorldID world_ = nullptr;
  dSpaceID space_ = nullptr;
  dJointGroupID group_ = nullptr;
  std::vector<Slot> slots_;
  int fill_ = 0;
  int cursor_ = 0;
};

struct RunCounts {
  std::vector<Counted> spawns;
  std::vector<Counted> steps;
};

// The demo's schedule: box 1, then per frame a box every 55th frame and two
// steps, until `boxes` boxes have had their 110 steps.
RunCounts RunSchedule(Side& side, int boxes) {
  RunCounts counts;
  cv01::UniformRandom random;
  side.Create();
  counts.spawns.reserve(static_cast<std::size_t>(boxes));
  counts.steps.reserve(static_cast<std::size_t>(boxes) * 110U);
  auto spawn = [&] {
    const SpawnValues v = NextSpawn(random);
    counts.spawns.push_back(CountDuring([&] { side.SpawnDemoBox(v); }));
  };
  spawn();
  for (int frame = 1; frame < 55 * boxes; ++frame) {
    if (frame % 55 == 0) spawn();
    for (int s = 0; s < 2; ++s) counts.steps.push_back(CountDuring([&] { side.Step(); }));
  }
  return counts;
}

// 10000 boxes on a grid without stepping, then `extra` spawns that recycle
// the oldest slots.
std::vector<Counted> RunRecycling(Side& side, int extra) {
  cv01::UniformRandom random;
  side.Create();
  std::vector<Counted> recycled;
  recycled.reserve(static_cast<std::size_t>(extra));
  for (int i = 0; i < 10000 + extra; ++i) {
    const SpawnValues v = NextSpawn(random);
    const float x = static_cast<float>(i % 100) * 1.5F;
    const float y = static_cast<float>(i / 100 % 100) * 1.5F;
    const Counted c = CountDuring([&] { side.SpawnAt(x, y, 0.5F, v); });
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
      what, calls, d.engineAll, d.rawAll, d.callsWithExtra, d.mostExtraInOneCall, d.engineOutsideOde,
      d.rawOutsideOde);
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
  RawSide raw;
  cv01::UniformRandom random;
  raw.Create();
  const Counted c = CountDuring([&] { raw.SpawnDemoBox(NextSpawn(random)); });
  EXPECT_GT(c.all, 0) << "a new body and geometry come from the heap";
  EXPECT_GT(c.viaOde, 0);
}

TEST_F(Allocations, NoneByTheEngineItselfPerStepOrPerSpawn) {
  RawSide warmUp;
  EngineSide engine;
  RawSide raw;
  RunCounts engineCounts;
  RunCounts rawCounts;
  {
    QuietStdout quiet;
    RunSchedule(warmUp, kScheduleBoxes);
    engineCounts = RunSchedule(engine, kScheduleBoxes);
    rawCounts = RunSchedule(raw, kScheduleBoxes);
  }

  ASSERT_EQ(engineCounts.steps.size(), rawCounts.steps.size());
  ASSERT_EQ(engineCounts.spawns.size(), rawCounts.spawns.size());
  const Difference steps = Compare(engineCounts.steps, rawCounts.steps);
  const Difference spawns = Compare(engineCounts.spawns, rawCounts.spawns);
  Report("step", engineCounts.steps.size(), steps);
  Report("spawn", engineCounts.spawns.size(), spawns);

  // The same trajectory to the last bit, hence the same work for ODE.
  for (int i = 0; i < kScheduleBoxes; ++i) {
    EXPECT_EQ(std::memcmp(engine.Position(i), raw.Position(i), 3 * sizeof(dReal)), 0) << "box " << i;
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
class AllocatingEngineSide final : public Side {
 public:
  void Create() override { engine_.Create(); }
  void SpawnDemoBox(const SpawnValues& v) override { engine_.SpawnDemoBox(v); }
  void SpawnAt(float x, float y, float z, const SpawnValues& v) override { engine_.SpawnAt(x, y, z, v); }
  void Step() override {
    engine_.Step();
    void* volatile block = std::malloc(16);
    std::free(block);
  }
  const dReal* Position(int index) override { return engine_.Position(index); }

 private:
  EngineSide engine_;
};

TEST_F(Allocations, AnAllocationOfTheEngineWouldShow) {
  constexpr int kBoxes = 3;
  RawSide warmUp;
  AllocatingEngineSide engine;
  RawSide raw;
  RunCounts engineCounts;
  RunCounts rawCounts;
  {
    QuietStdout quiet;
    RunSchedule(warmUp, kBoxes);
    engineCounts = RunSchedule(engine, kBoxes);
    rawCounts = RunSchedule(raw, kBoxes);
  }
  const Difference steps = Compare(engineCounts.steps, rawCounts.steps);
  EXPECT_EQ(steps.callsWithExtra, static_cast<long>(engineCounts.steps.size()));
  EXPECT_EQ(steps.mostExtraInOneCall, 1);
  EXPECT_EQ(steps.engineAll - steps.rawAll, static_cast<long>(engineCounts.steps.size()));
}

TEST_F(Allocations, NoneByTheEngineItselfPerRecyclingSpawn) {
  constexpr int kExtra = 200;
  RawSide warmUp;
  EngineSide engine;
  RawSide raw;
  std::vector<Counted> engineCounts;
  std::vector<Counted> rawCounts;
  {
    QuietStdout quiet;
    RunRecycling(warmUp, kExtra);
    engineCounts = RunRecycling(engine, kExtra);
    rawCounts = RunRecycling(raw, kExtra);
  }
  const Difference d = Compare(engineCounts, rawCounts);
  Report("recycling-spawn", engineCounts.size(), d);
  EXPECT_EQ(d.engineAll, d.rawAll);
  EXPECT_EQ(d.callsWithExtra, 0);
}

}  // namespace
