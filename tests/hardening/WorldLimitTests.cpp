// The limits that keep the physics library inside what it can compute: the
// collision space numbers its cells with 32-bit integers (a geometry beyond
// about 2.6e8 from the origin overflowed them and stopped the process), and
// solids much larger than 1e6, or rods much thinner than a millionth of
// their length, get inertias whose rotation it can no longer normalise (it
// stopped the process for a box of side 1e22 and for one of 1e-20 by 1e-20
// by 1). Spawns beyond the limits are refused; an object that a step
// carries beyond 1e8 stops at the limit.
#include <ode/ode.h>

#include <cmath>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "WorldInvariants.h"

namespace corvane::testing {
namespace {

class WorldLimits : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StdoutOf([] {
      cvInitPhysics();
      cvCreateGround();
    });
  }
  // The spawn's result and what it wrote on standard error.
  std::pair<int, std::string> Spawn(int shape, float x, float y, float z, float sx, float sy, float sz) {
    int slot = 0;
    const std::string err =
        StderrOf([&] { StdoutOf([&] { slot = cvCreateObj(shape, x, y, z, 0, 0, 1, 0, sx, sy, sz); }); });
    return {slot, err};
  }
};

TEST_F(WorldLimits, SpawnsUpToTheLimitsAreMadeAndBeyondThemRefused) {
  const float beyondPosition = std::nextafter(1e8f, 1e9f);
  const float beyondSize = std::nextafter(1e6f, 1e7f);
  struct Case {
    const char* name;
    int shape;
    float x, y, z, sx, sy, sz;
    bool made;
  };
  const Case cases[] = {
      {"box at 1e8 along x", 0, 1e8f, 0, 1, 1, 1, 1, true},
      {"sphere at -1e8 along y", 1, 0, -1e8f, 1, 1, 1, 1, true},
      {"capsule at 1e8 up", 2, 0, 0, 1e8f, 1, 1, 1, true},
      {"box just beyond 1e8 along x", 0, beyondPosition, 0, 1, 1, 1, 1, false},
      {"sphere just beyond -1e8 along y", 1, 0, -beyondPosition, 1, 1, 1, 1, false},
      {"capsule just beyond 1e8 up", 2, 0, 0, beyondPosition, 1, 1, 1, false},
      {"box at 1e38", 0, 1e38f, 0, 1, 1, 1, 1, false},
      {"box of side 1e6", 0, 0, 0, 1, 1e6f, 1e6f, 1e6f, true},
      {"sphere of diameter 1e6", 1, 0, 0, 1, 1e6f, 0, 0, true},
      {"capsule of length 1e6", 2, 0, 0, 1, 1, 1e6f, 0, true},
      {"box with a side just above 1e6", 0, 0, 0, 1, 1, beyondSize, 1, false},
      {"sphere of diameter just above 1e6", 1, 0, 0, 1, beyondSize, 0, 0, false},
      {"capsule of radius just above 5e5", 2, 0, 0, 1, beyondSize, 1, 0, false},
      {"capsule of length just above 1e6", 2, 0, 0, 1, 1, beyondSize, 0, false},
      {"box of side 1e22", 0, 0, 0, 1, 1e22f, 1e22f, 1e22f, false},
      {"the demo's thinnest box", 0, 0.1f, 0.1f, 10.25f, 5.9604645e-8f, 0.2f, 0.2f, true},
      {"a plate of 1e-12 by 1 by 1", 0, 0, 3, 1, 1e-12f, 1, 1, true},
      {"a rod a millionth as thick as long", 0, 0, 5, 1, 1e-6f, 1e-6f, 1, true},
      {"a capsule a millionth as thick as long", 2, 0, 7, 1, 1e-6f, 1, 0, true},
      {"a rod of 1e-7 by 1e-7 by 1", 0, 0, 0, 1, 1e-7f, 1e-7f, 1, false},
      {"a rod of 1e-20 by 1e-20 by 1", 0, 0, 0, 1, 1e-20f, 1e-20f, 1, false},
      {"a capsule of 1e-12 across and 1 long", 2, 0, 0, 1, 1e-12f, 1, 0, false},
      {"a rod of 1e-3 by 1e6", 0, 0, 0, 1, 1e-3f, 1e6f, 1e-3f, false},
  };
  for (const Case& c : cases) {
    const auto [slot, err] = Spawn(c.shape, c.x, c.y, c.z, c.sx, c.sy, c.sz);
    if (c.made) {
      EXPECT_GE(slot, 0) << c.name << ": " << err;
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_EQ(slot, -1) << c.name;
      EXPECT_EQ(err.rfind("cvCreateObj: refused: ", 0), 0u) << c.name << ": " << err;
    }
  }
  // What was made steps without fault.
  StdoutOf([] {
    for (int i = 0; i < 50; ++i) cvSimulationStep(0);
  });
  EXPECT_EQ(hardening::CheckWorld(), "");
}

TEST_F(WorldLimits, AnObjectFlungBeyondTheLimitStopsThereAndTheWorldGoesOn) {
  StdoutOf([] {
    cvCreateObj(0, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);    // 0: rests on the ground
    cvCreateObj(1, 5, 0, 3, 0, 0, 1, 0, 0.001f, 0, 0);  // 1: a 1 mm ball
    cvCreateObj(2, -5, 0, 3, 0, 0, 1, 0, 1, 1, 0);      // 2: a capsule
    cvAddForce(1, 1.0f, 0, 0);                          // flings the light ball off along x
    cvAddForce(2, -3e38f, 3e38f, 3e38f);                // the largest force there is
    for (int i = 0; i < 300; ++i) cvSimulationStep(0);
  });
  ASSERT_EQ(hardening::CheckWorld(), "");
  const ObjectSlot* slots = Engine().objects.slots;
  const dReal* ball = dBodyGetPosition(slots[1].body);
  EXPECT_EQ(ball[0], 1e8);
  const dReal* capsule = dBodyGetPosition(slots[2].body);
  EXPECT_EQ(capsule[0], -1e8);
  EXPECT_EQ(capsule[1], 1e8);
  EXPECT_EQ(capsule[2], 1e8);
  for (int slot : {1, 2}) {
    const dReal* v = dBodyGetLinearVel(slots[slot].body);
    EXPECT_TRUE(v[0] == 0 && v[1] == 0 && v[2] == 0) << "slot " << slot << " is at rest";
    EXPECT_EQ(dBodyIsEnabled(slots[slot].body), 0) << "slot " << slot << " is out of the step";
  }
  // The box is untouched by all of it, and the world still takes new objects.
  EXPECT_NEAR(dBodyGetPosition(slots[0].body)[2], 0.5, 0.01);
  int slot = -1;
  StdoutOf([&] {
    slot = cvCreateObj(1, 0, 0, 3, 0, 0, 1, 0, 1, 0, 0);
    for (int i = 0; i < 300; ++i) cvSimulationStep(0);
  });
  EXPECT_EQ(slot, 3);
  EXPECT_NEAR(dBodyGetPosition(slots[3].body)[2], 1.5, 0.05) << "a sphere dropped on the box comes to rest on it";
  EXPECT_EQ(hardening::CheckWorld(), "");
}

}  // namespace
}  // namespace corvane::testing
