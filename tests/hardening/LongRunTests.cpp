// A long run: 25000 spawns of mixed shapes while the world steps, so that
// every slot is recycled one and a half times. The collision space keeps
// exactly the 10000 objects and the ground, the heap stays flat once the
// table is full, the table's invariants hold throughout, and a force added
// to a slot just before it is recycled does not reach the new object.
#include <malloc.h>
#include <ode/ode.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "WorldInvariants.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace corvane::testing {
namespace {

constexpr int kSpawns = 25000;
constexpr int kSpawnsPerStep = 250;
constexpr int kGridSide = 100;

// Bytes of heap in use (the sanitizer's allocator replaces the C library's).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class LongRun : public EngineFixture {};

TEST_F(LongRun, RecyclingKeepsTheSpaceTheTableAndTheHeapSteady) {
  std::size_t heapWhenFull = 0;
  std::size_t heapHighest = 0;
  int forcesChecked = 0;
  StdoutOf([&] {
    cvInitPhysics();
    cvCreateGround();
    for (int n = 0; n < kSpawns; ++n) {
      const physics::ObjectTable& table = Engine().objects;
      const bool recycles = table.fillCount == kObjectCapacity;
      const int reused = table.recycleCursor;
      if (recycles) {
        // A push for the object about to be replaced (within the accepted
        // acceleration of the lightest object here, mass 0.189).
        ASSERT_EQ(cvAddForce(reused, 1e3f, -2e3f, 3e3f), 1);
      }
      // Objects side by side on a grid, each resting on the ground.
      const int cell = n % (kGridSide * kGridSide);
      const float x = 2.0f * static_cast<float>(cell % kGridSide);
      const float y = 2.0f * static_cast<float>(cell / kGridSide);
      const int shape = n % 3;
      const int slot =
          cvCreateObj(shape, x, y, 0.6f, 0.2f, 0.3f, 1.0f, 0.1f * static_cast<float>(n % 7), 0.9f, 0.6f, 0.7f);
      ASSERT_EQ(slot, recycles ? reused : n) << "spawn " << n;
      if (recycles) {
        const dReal* force = dBodyGetForce(Engine().objects.slots[slot].body);
        ASSERT_TRUE(force[0] == 0 && force[1] == 0 && force[2] == 0) << "spawn " << n << ": the old push carried over";
        ++forcesChecked;
      }
      if ((n + 1) % kSpawnsPerStep == 0) {
        ASSERT_EQ(cvSimulationStep(0), 1);
        const int expected = std::min(n + 1, kObjectCapacity) + 1;
        ASSERT_EQ(dSpaceGetNumGeoms(Engine().physics.space), expected) << "after spawn " << n;
      }
      if ((n + 1) % 2500 == 0) {
        ASSERT_EQ(hardening::CheckWorld(), "") << "after spawn " << n;
        if (n + 1 == 12500) heapWhenFull = HeapInUse();
        if (n + 1 > 12500 && HeapInUse() > heapHighest) heapHighest = HeapInUse();
      }
    }
  });
  EXPECT_EQ(forcesChecked, kSpawns - kObjectCapacity);
  // Every object sits where it was put (slot s holds the last spawn made on
  // grid cell s): none was driven off by a push meant for its slot.
  for (int s = 0; s < kObjectCapacity; ++s) {
    const dReal* p = dBodyGetPosition(Engine().objects.slots[s].body);
    ASSERT_NEAR(p[0], 2.0 * (s % kGridSide), 1.5) << "slot " << s;
    ASSERT_NEAR(p[1], 2.0 * (s / kGridSide), 1.5) << "slot " << s;
  }
  // Once the table is full, recycling allocates no more than it frees; the
  // step's working memory may settle a little.
  ASSERT_GT(heapWhenFull, 0u);
  EXPECT_LE(heapHighest, heapWhenFull + heapWhenFull / 100)
      << "the heap grew from " << heapWhenFull << " to " << heapHighest << " bytes";
  std::printf("heap in use with the table full: %zu bytes, at most %zu later\n", heapWhenFull, heapHighest);
}

}  // namespace
}  // namespace corvane::testing
