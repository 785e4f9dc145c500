// The limits of the physics world, as the header gives them: every value
// at a limit is taken and steps without fault, every value just past it is
// refused with one line, and what single-precision ODE cannot survive never
// reaches it. Each case runs in a world of its own with the ground and a
// second object dropped onto the first, and is stepped 300 times; a value
// that reached one of the physics library's checks would end the test
// program (on the single-precision builds, Windows among them, these cases
// ended the process before the limits existed).
#include <ode/ode.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {
namespace {

float Above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }
float Below(float value) { return std::nextafter(value, 0.0f); }

bool BodyIsFinite(dBodyID body) {
  for (const dReal* v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)}) {
    if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]))) return false;
  }
  const dReal* q = dBodyGetQuaternion(body);
  return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

// One spawn: shape, position, sizes and the density set before it.
struct Spawn {
  int shape;
  float x, y, z;
  float sx, sy, sz;
  float density;
};

struct LimitCase {
  const char* name;
  Spawn spawn;
  bool taken;
};

class WorldLimits : public EngineFixture {
 protected:
  // Spawns `s` (after cvSetDensity) in a fresh world with the ground; the
  // slot (or -1) and what the calls wrote on standard error.
  std::pair<int, std::string> SpawnAlone(const Spawn& s) {
    StartOver();
    int slot = -1;
    const std::string err = StderrOf([&] {
      StdoutOf([&] {
        cvInitPhysics();
        cvCreateGround();
        cvSetDensity(s.density);
        slot = cvCreateObj(s.shape, s.x, s.y, s.z, 0, 0, 1, 0, s.sx, s.sy, s.sz);
      });
    });
    return {slot, err};
  }

  // Drops a copy of `s`, turned, onto it and steps; every body stays finite.
  void DropAnotherAndStep(const Spawn& s, const char* name) {
    const float height = s.shape == CV_SHAPE_BOX ? std::fmax(s.sx, std::fmax(s.sy, s.sz)) : s.sx + s.sy;
    StderrOf([&] {
      StdoutOf([&] {
        cvCreateObj(s.shape, s.x, s.y, s.z + 1.5f * height, 0.3f, 0.2f, 1, 0.5f, s.sx, s.sy, s.sz);
        for (int i = 0; i < 300; ++i) cvSimulationStep(0);
      });
    });
    const physics::ObjectTable& table = Engine().objects;
    for (int i = 0; i < table.fillCount; ++i) {
      EXPECT_TRUE(BodyIsFinite(table.slots[i].body)) << name << ": slot " << i;
    }
  }

  void Check(const LimitCase& c) {
    const auto [slot, err] = SpawnAlone(c.spawn);
    if (c.taken) {
      EXPECT_EQ(slot, 0) << c.name << ": " << err;
      EXPECT_EQ(err, "") << c.name;
      DropAnotherAndStep(c.spawn, c.name);
    } else {
      EXPECT_EQ(slot, -1) << c.name;
      EXPECT_EQ(err.rfind("cvCreateObj: refused: ", 0), 0u) << c.name << ": " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
      EXPECT_EQ(Engine().objects.fillCount, 0) << c.name;
    }
  }
};

constexpr float kEdge = 1e6f;    // positions
constexpr float kLarge = 1e3f;   // sizes
constexpr float kSmall = 0.01f;  // widths

TEST_F(WorldLimits, PositionsUpToAMillionFromTheOrigin) {
  const LimitCase cases[] = {
      {"box at 1e6 along x", {0, kEdge, 0, 0.5f, 1, 1, 1, 0.5f}, true},
      {"small sphere at -1e6 along y", {1, 0, -kEdge, 0.005f, 0.01f, 0, 0, 0.5f}, true},
      {"capsule at 1e6 up", {2, 0, 0, kEdge, 1, 1, 0, 0.5f}, true},
      {"large box at -1e6 along x", {0, -kEdge, 0, 500, kLarge, kLarge, kLarge, 0.001f}, true},
      {"box just beyond 1e6 along x", {0, Above(kEdge), 0, 0.5f, 1, 1, 1, 0.5f}, false},
      {"sphere just beyond -1e6 along y", {1, 0, -Above(kEdge), 0.5f, 1, 0, 0, 0.5f}, false},
      {"capsule just beyond 1e6 up", {2, 0, 0, Above(kEdge), 1, 1, 0, 0.5f}, false},
      {"box at 2^21, past the finest collision cells", {0, 2097152.0f, 0, 0.5f, 1, 1, 1, 0.5f}, false},
      {"box at 2^25", {0, 33554432.0f, 0, 0.5f, 1, 1, 1, 0.5f}, false},
      {"box at 1e38", {0, 1e38f, 0, 0.5f, 1, 1, 1, 0.5f}, false},
  };
  for (const LimitCase& c : cases) Check(c);
}

TEST_F(WorldLimits, SizesFromOneHundredthToAThousandAcross) {
  const LimitCase cases[] = {
      {"box of side 1000 (density 0.001)", {0, 0, 0, 500, kLarge, kLarge, kLarge, 0.001f}, true},
      {"sphere of diameter 1000 (density 0.001)", {1, 0, 0, 500, kLarge, 0, 0, 0.001f}, true},
      {"capsule of length 1000", {2, 0, 0, 600, 1, kLarge, 0, 0.5f}, true},
      {"box with a side just above 1000", {0, 0, 0, 1, 1, Above(kLarge), 1, 0.5f}, false},
      {"sphere of diameter just above 1000", {1, 0, 0, 1, Above(kLarge), 0, 0, 0.5f}, false},
      {"capsule of length just above 1000", {2, 0, 0, 1, 1, Above(kLarge), 0, 0.5f}, false},
      {"box of side 20000", {0, 0, 0, 1, 2e4f, 2e4f, 2e4f, 0.5f}, false},
      {"sphere of diameter 30000", {1, 0, 0, 1, 3e4f, 0, 0, 0.5f}, false},
      {"box of side 0.01 (density 1)", {0, 0, 0, 0.005f, kSmall, kSmall, kSmall, 1}, true},
      {"sphere of diameter 0.01 (density 1)", {1, 0, 0, 0.005f, kSmall, 0, 0, 1}, true},
      {"capsule 0.005 wide and 0.005 long (density 10)", {2, 0, 0, 0.005f, 0.005f, 0.005f, 0, 10}, true},
      {"box of side just below 0.01", {0, 0, 0, 0.005f, Below(kSmall), Below(kSmall), Below(kSmall), 1}, false},
      {"sphere of diameter just below 0.01", {1, 0, 0, 0.005f, Below(kSmall), 0, 0, 1}, false},
      {"box of side 0.002 at the default density", {0, 0, 0, 0.001f, 0.002f, 0.002f, 0.002f, 0.5f}, false},
      {"box of side 0.004 at the default density", {0, 0, 0, 0.002f, 0.004f, 0.004f, 0.004f, 0.5f}, false},
      {"sphere of diameter 0.003 at the default density", {1, 0, 0, 0.0015f, 0.003f, 0, 0, 0.5f}, false},
      {"sphere of diameter 0.005 at the default density", {1, 0, 0, 0.0025f, 0.005f, 0, 0, 0.5f}, false},
      {"the demo's thinnest box", {0, 0.1f, 0.1f, 0.1f, 5.9604645e-8f, 0.2f, 0.2f, 0.5f}, true},
      {"a plate of 1e-6 by 1 by 1 (mass 5e-7)", {0, 0, 0, 1, 1e-6f, 1, 1, 0.5f}, true},
      {"a plate of 1e-12 by 1 by 1 (mass 5e-13)", {0, 0, 0, 1, 1e-12f, 1, 1, 0.5f}, false},
      {"a rod of 1e-3 by 1e-3 by 1 (density 1e6)", {0, 0, 0, 0.5f, 1e-3f, 1e-3f, 1, 1e6f}, true},
      {"a rod a millionth as thick as long (density 1e6)", {0, 0, 0, 0.5f, 1e-6f, 1e-6f, 1, 1e6f}, false},
      {"a rod of 1e-7 by 1e-7 by 1", {0, 0, 0, 1, 1e-7f, 1e-7f, 1, 0.5f}, false},
      {"a rod of 1e-20 by 1e-20 by 1", {0, 0, 0, 1, 1e-20f, 1e-20f, 1, 0.5f}, false},
      {"a capsule of 1e-12 across and 1 long", {2, 0, 0, 1, 1e-12f, 1, 0, 0.5f}, false},
  };
  for (const LimitCase& c : cases) Check(c);
}

TEST_F(WorldLimits, MassesFromABillionthToABillionAndInertiasFrom1eMinus12To1e13) {
  const LimitCase cases[] = {
      {"unit box at density 1e6 (mass 1e6)", {0, 0, 0, 0.5f, 1, 1, 1, 1e6f}, true},
      {"box of side 10 at density 1e6 (mass 1e9)", {0, 0, 0, 5, 10, 10, 10, 1e6f}, true},
      {"box of side 11 at density 1e6 (mass 1.3e9)", {0, 0, 0, 5.5f, 11, 11, 11, 1e6f}, false},
      {"box of side 1000 at density 1 (mass 1e9, inertia 1.7e14)", {0, 0, 0, 500, kLarge, kLarge, kLarge, 1}, false},
      {"capsule 1000 wide and 1000 long at the default density", {2, 0, 0, 1000, kLarge, kLarge, 0, 0.5f}, false},
      {"box of side 0.1 at density 1e-6 (mass 1e-9)", {0, 0, 0, 0.05f, 0.1f, 0.1f, 0.1f, 1e-6f}, true},
      {"box of side 0.09 at density 1e-6 (mass 7e-10)", {0, 0, 0, 0.045f, 0.09f, 0.09f, 0.09f, 1e-6f}, false},
      {"box of side 0.01 at density 0.001 (inertia 1.7e-14)", {0, 0, 0, 0.005f, kSmall, kSmall, kSmall, 0.001f}, false},
      {"sphere of diameter 0.01 at density 0.01 (inertia 5e-14)", {1, 0, 0, 0.005f, kSmall, 0, 0, 0.01f}, false},
      {"box of side 0.03 at density 0.01 (inertia 1.3e-11)", {0, 0, 0, 0.015f, 0.03f, 0.03f, 0.03f, 0.01f}, true},
  };
  for (const LimitCase& c : cases) Check(c);
}

TEST_F(WorldLimits, DensitiesFrom1eMinus6To1e6) {
  struct DensityCase {
    float density;
    bool taken;
  };
  for (const DensityCase c : {DensityCase{1e-6f, true}, DensityCase{1e6f, true}, DensityCase{0.5f, true},
                              DensityCase{Below(1e-6f), false}, DensityCase{Above(1e6f), false},
                              DensityCase{1e17f, false}, DensityCase{1e-30f, false}, DensityCase{1e-45f, false}}) {
    StartOver();
    int result = -1;
    const std::string err = StderrOf([&] { result = cvSetDensity(c.density); });
    if (c.taken) {
      EXPECT_EQ(result, 1) << c.density;
      EXPECT_EQ(err, "") << c.density;
      EXPECT_EQ(Engine().objects.density, c.density);
    } else {
      EXPECT_EQ(result, 0) << c.density;
      EXPECT_EQ(err.rfind("cvSetDensity: refused: density ", 0), 0u) << err;
      EXPECT_EQ(Engine().objects.density, 0.5f) << c.density;
    }
  }
}

// A force is taken up to 1e5 times the mass of the object it pushes (an
// acceleration of 1e5, 2000 of speed in one step).
TEST_F(WorldLimits, ForcesUpToAHundredThousandTimesTheMass) {
  struct ForceCase {
    const char* name;
    float size;     // of the cube pushed, density 0.5
    float z;        // where it is: resting (half its size) or in the air
    float perMass;  // the force over the mass, along x
    bool taken;
  };
  const ForceCase cases[] = {
      {"1e5 per mass on a resting unit box", 1, 0.5f, 0.9999e5f, true},
      {"1e5 per mass on a unit box in the air", 1, 5, 0.9999e5f, true},
      {"1e5 per mass on a resting box of 0.05", 0.05f, 0.025f, 0.9999e5f, true},
      {"just above 1e5 per mass on a resting unit box", 1, 0.5f, 1.0001e5f, false},
      {"1e9 on a resting unit box (2e9 per mass)", 1, 0.5f, 2e9f, false},
      {"1e12 on a unit box in the air", 1, 5, 2e12f, false},
  };
  for (const ForceCase& c : cases) {
    StartOver();
    StdoutOf([&] {
      cvInitPhysics();
      cvCreateGround();
      ASSERT_EQ(cvCreateObj(0, 0, 0, c.z, 0, 0, 1, 0, c.size, c.size, c.size), 0);
      ASSERT_EQ(cvCreateObj(0, 0, 0, c.z + 1.2f * c.size, 0, 0, 1, 0, c.size, c.size, c.size), 1);
    });
    dMass mass;
    dBodyGetMass(Engine().objects.slots[0].body, &mass);
    const float force = static_cast<float>(c.perMass * mass.mass);
    int result = -1;
    const std::string err = StderrOf([&] { StdoutOf([&] { result = cvAddForce(0, force, 0, 0); }); });
    if (c.taken) {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(err.rfind("cvAddForce: refused: force ", 0), 0u) << c.name << ": " << err;
      EXPECT_TRUE(dBodyGetForce(Engine().objects.slots[0].body)[0] == 0) << c.name;
    }
    StderrOf([] {
      for (int i = 0; i < 300; ++i) cvSimulationStep(0);
    });
    for (int slot : {0, 1}) EXPECT_TRUE(BodyIsFinite(Engine().objects.slots[slot].body)) << c.name;
  }
}

// Many forces, each taken, add up past what one step may carry: they are
// scaled down for the step; a body pushed on and on reaches the top speed
// and is stopped there. Either is said once per world, and the world goes on.
TEST_F(WorldLimits, ForcesAddedUpAndRunawayBodiesAreHeldBeforeTheyBreakTheWorld) {
  StdoutOf([] {
    cvInitPhysics();
    cvCreateGround();
    cvCreateObj(0, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);       // 0: pushed hard
    cvCreateObj(0, 0, 0, 1.7f, 0, 0, 1, 0, 1, 1, 1);       // 1: lies on it
    cvCreateObj(1, 20, 0, 0.05f, 0, 0, 1, 0, 0.1f, 0, 0);  // 2: a small ball, pushed on and on
  });
  const dReal massOf0 = 0.5;
  const float force = static_cast<float>(0.9e5 * massOf0);
  std::string err = StderrOf([&] {
    StdoutOf([&] {
      for (int i = 0; i < 1000; ++i) cvAddForce(0, force, 0, 0);
      cvSimulationStep(0);
    });
  });
  EXPECT_EQ(err.rfind("cvSimulationStep: the forces added to the object in slot 0 would accelerate it at ", 0), 0u)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  const dReal* v = dBodyGetLinearVel(Engine().objects.slots[0].body);
  EXPECT_LE(v[0], physics::kMaxAcceleration * 0.02 * 1.001) << "one step's worth";
  EXPECT_GT(v[0], physics::kMaxAcceleration * 0.02 * 0.3);

  double fastest = 0;
  int stops = 0;
  err = StderrOf([&] {
    StdoutOf([&] {
      const dBodyID ball = Engine().objects.slots[2].body;
      dMass mass;
      dBodyGetMass(ball, &mass);
      for (int i = 0; i < 300; ++i) {
        cvAddForce(2, static_cast<float>(0.8e5 * mass.mass), 0, static_cast<float>(0.4e5 * mass.mass));
        cvSimulationStep(0);
        const dReal* u = dBodyGetLinearVel(ball);
        const double speed = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        fastest = std::max(fastest, speed);
        if (!dBodyIsEnabled(ball) && speed == 0) ++stops;
      }
    });
  });
  EXPECT_LE(fastest, physics::kMaxSpeed);
  EXPECT_GT(fastest, physics::kMaxSpeed / 2);
  EXPECT_GT(stops, 10) << "stopped at the top speed, again after each push had woken it";
  EXPECT_EQ(err, "") << "said once per world";
  for (int slot : {0, 1, 2}) {
    const dBodyID body = Engine().objects.slots[slot].body;
    EXPECT_TRUE(BodyIsFinite(body)) << slot;
    const dReal* p = dBodyGetPosition(body);
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(p[axis]), physics::kWorldLimit) << slot;
    const dReal* w = dBodyGetLinearVel(body);
    EXPECT_LE(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), physics::kMaxSpeed) << slot;
  }
  // A new world says it again.
  StdoutOf([] {
    cvInitPhysics();
    cvCreateObj(0, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1);
  });
  err = StderrOf([] {
    for (int i = 0; i < 3; ++i) cvAddForce(0, 0.9e5f * 0.5f, 0, 0);
    cvSimulationStep(0);
  });
  EXPECT_NE(err.find("cvSimulationStep: the forces added"), std::string::npos) << err;
}

// An object that a step carries beyond 1e6 along an axis stops there.
TEST_F(WorldLimits, AnObjectCarriedBeyondTheEdgeStopsThere) {
  StdoutOf([] {
    cvInitPhysics();
    cvCreateObj(0, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);
    cvCreateObj(1, kEdge - 10, 0, 3, 0, 0, 1, 0, 1, 0, 0);
  });
  const std::string err = StderrOf([] {
    for (int i = 0; i < 100; ++i) {
      cvAddForce(1, 0.9e5f * 0.26f, 0, 0);
      cvSimulationStep(0);
    }
  });
  EXPECT_EQ(err.rfind("cvSimulationStep: the object in slot 1 ", 0), 0u) << err;
  const dBodyID ball = Engine().objects.slots[1].body;
  EXPECT_LE(dBodyGetPosition(ball)[0], physics::kWorldLimit);
  EXPECT_EQ(dBodyIsEnabled(ball), 0);
  EXPECT_TRUE(BodyIsFinite(ball));
}

// Any finite axis turns the object about its direction: one whose squared
// length leaves the range of floats is no longer taken as no rotation.
TEST_F(WorldLimits, RotationAxesOfAnyFiniteLengthTurnTheObject) {
  struct AxisCase {
    float ax, ay, az;
  };
  StdoutOf([] {
    cvInitPhysics();
    cvCreateObj(0, 0, 0, 5, 1, 0, 0, 0.7f, 1, 1, 1);
  });
  dQuaternion expected;
  std::copy_n(dBodyGetQuaternion(Engine().objects.slots[0].body), 4, expected);
  ASSERT_NE(expected[0], 1) << "(1, 0, 0) turns it";
  for (const AxisCase c : {AxisCase{2e19f, 0, 0}, AxisCase{3e38f, 0, 0}, AxisCase{1e-20f, 0, 0}, AxisCase{1e-45f, 0, 0},
                           AxisCase{0.5f, 0, 0}}) {
    StdoutOf([&] { EXPECT_EQ(cvCreateObj(0, 0, 0, 5, c.ax, c.ay, c.az, 0.7f, 1, 1, 1), 1); });
    const dReal* q = dBodyGetQuaternion(Engine().objects.slots[1].body);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], expected[k], 1e-6) << "axis (" << c.ax << ", 0, 0)";
    StartOver();
    StdoutOf([] {
      cvInitPhysics();
      cvCreateObj(0, 0, 0, 5, 1, 0, 0, 0.7f, 1, 1, 1);
    });
  }
  // (0, 0, 0) is still no rotation, whatever the angle.
  StdoutOf([] { cvCreateObj(0, 0, 0, 5, 0, 0, 0, 0.7f, 1, 1, 1); });
  EXPECT_EQ(dBodyGetQuaternion(Engine().objects.slots[1].body)[0], 1);
}

}  // namespace
}  // namespace corvane::testing
