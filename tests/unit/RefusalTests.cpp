// Calls that would end the process inside the physics library, or poison
// the world with NaN or infinities, are refused: the world stays as it was,
// the result says so, and one line on standard error names the export.
#include <ode/ode.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"

namespace corvane::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Everything a refused call could have touched.
struct WorldSnapshot {
  int fillCount = 0;
  int recycleCursor = 0;
  float density = 0;
  SpawnParams spawn;
  Camera camera;
  int geometries = 0;
  std::vector<dReal> bodies;  // position, velocity and force of every body

  // Copies the engine's state by value, so a snapshot stays as taken while the engine runs on. Two
  // snapshots taken around a call can then be compared with ==.
  static WorldSnapshot Take() {
    const EngineState& state = Engine();
    WorldSnapshot s;
    s.fillCount = state.objects.fillCount;
    s.recycleCursor = state.objects.recycleCursor;
    s.density = state.objects.density;
    s.spawn = state.objects.spawn;
    s.camera = state.frame.camera;
    // A missing space counts as -1, which keeps it apart from a space that exists but holds no
    // geometry, 0.
    s.geometries = state.physics.space ? dSpaceGetNumGeoms(state.physics.space) : -1;
    // Slots below fillCount are the ones in use, so each has a body to read. Every body adds nine
    // numbers in slot order, so two objects give a vector of 18.
    for (int i = 0; i < state.objects.fillCount; ++i) {
      const dBodyID body = state.objects.slots[i].body;
      // ODE hands back pointers into the body, and only the first three elements are coordinates.
      // ODE clears the force accumulator on each step, so a force let through since the last step
      // would show here.
      for (const dReal* v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetForce(body)})
        s.bodies.insert(s.bodies.end(), v, v + 3);
    }
    return s;
  }
  // The spawn values and the camera are compared as bytes, so even a change from 0 to -0 counts.
  // The body numbers are compared as numbers, where NaN never equals itself: a NaN in any body
  // makes the snapshots differ.
  bool operator==(const WorldSnapshot& o) const {
    return fillCount == o.fillCount && recycleCursor == o.recycleCursor && density == o.density &&
           std::memcmp(&spawn, &o.spawn, sizeof spawn) == 0 && std::memcmp(&camera, &o.camera, sizeof camera) == 0 &&
           geometries == o.geometries && bodies == o.bodies;
  }
};

// One row of a table of calls. std::function lets lambdas of different types share an array, and
// refusedResult differs by export: -1 from the spawns, 0 from the setters and forces.
struct RefusedCall {
  const char* exportName;
  std::function<int()> call;
  int refusedResult;
  const char* expectedTrace;  // the trace stays as promised; nullptr: not checked
};

class Refusals : public EngineFixture {
 protected:
  // Builds a world worth disturbing: a ground, objects in slots 0 and 1, a pending size, and a
  // push and one step so that the bodies are already moving. The tests rely on those two slots
  // being taken.
  void SetUp() override {
    EngineFixture::SetUp();
    StdoutOf([] {
      cvInitPhysics();
      cvCreateGround();
      cvSetObjSize(1, 1, 1);
      cvCreateObj(0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 1);
      cvCreateObj(1, 2, 0, 3, 0, 0, 0, 0, 1, 1, 1);
      cvAddForce(1, 0.5f, 0, 0);
      cvSimulationStep(0);
    });
  }

  // Makes the call once between two snapshots and checks its result, its error line, its trace and
  // the world.
  void ExpectRefused(const RefusedCall& c) {
    const WorldSnapshot before = WorldSnapshot::Take();
    int result = 0;
    std::string out;
    // The captures are nested so that a single run yields both streams: standard output inside,
    // standard error outside.
    const std::string err = StderrOf([&] { out = StdoutOf([&] { result = c.call(); }); });
    EXPECT_EQ(result, c.refusedResult) << c.exportName;
    // rfind with position 0 can match only at the start, so the line must begin with the export's
    // name.
    EXPECT_EQ(err.rfind(std::string(c.exportName) + ": refused: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    // An empty string still checks something: that the call printed no trace at all.
    if (c.expectedTrace != nullptr) {
      EXPECT_EQ(out, c.expectedTrace) << c.exportName;
    }
    EXPECT_TRUE(WorldSnapshot::Take() == before) << c.exportName << " changed the world";
  }
};

TEST_F(Refusals, SpawnsThatWouldBreakTheWorld) {
  // The inner lambda copies its arguments because it runs later, from the table, when this call's
  // parameters are gone.
  auto spawn = [](int shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx, float sy,
                  float sz) { return [=] { return cvCreateObj(shape, x, y, z, ax, ay, az, angle, sx, sy, sz); }; };
  // The trace is expected even though the spawn is refused. Shape 1 has only its first size
  // spoiled, and shape 2 its first or second. Being above zero is not enough for a size: 1e-45f
  // becomes the smallest float, about 1.4e-45, and must still be refused.
  const RefusedCall cases[] = {
      {"cvCreateObj", spawn(3, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1), -1, "CreateObject Type3x0.000000y0.000000z1.000000"},
      {"cvCreateObj", spawn(-1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(INT_MIN, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(INT_MAX, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, kNaN, 0, 1, 0, 0, 0, 0, 1, 1, 1), -1, "CreateObject Type0xnany0.000000z1.000000"},
      {"cvCreateObj", spawn(0, 0, -kInf, 1, 0, 0, 0, 0, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, kNaN, 0, 1, 0, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, 0, 0, 1, kInf, 1, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 1), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, 0, 0, 0, 0, 1, 1, kNaN), -1, nullptr},
      {"cvCreateObj", spawn(0, 0, 0, 1, 0, 0, 0, 0, kInf, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(1, 0, 0, 1, 0, 0, 0, 0, -2, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(1, 0, 0, 1, 0, 0, 0, 0, 1e-45f, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(2, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1), -1, nullptr},
      {"cvCreateObj", spawn(2, 0, 0, 1, 0, 0, 0, 0, 1, -0.5f, 1), -1, nullptr},
      {"cvCreateObj", spawn(2, 0, 0, 1, 0, 0, 0, 0, 1, kInf, 1), -1, nullptr},
  };
  // Each call gets its own fresh snapshot, so a change is blamed on the call that made it.
  for (const RefusedCall& c : cases) ExpectRefused(c);
}

TEST_F(Refusals, SettersAndForcesWithValuesThatAreNotFinite) {
  // cvAddForcex prints its own trace and then cvAddForce's, which ends in slot 1 for an argument
  // of 0 with two objects, yet the refusal must name cvAddForcex.
  const RefusedCall cases[] = {
      {"cvSetObjPos", [] { return cvSetObjPos(kNaN, 1, 2); }, 0, "\nReceive xnan\nReceivePos xnan,y1.000000z2.000000"},
      {"cvSetObjPos", [] { return cvSetObjPos(0, 0, kInf); }, 0, nullptr},
      {"cvSetObjRot", [] { return cvSetObjRot(0, 0, 1, -kInf); }, 0, "\nReceiveRot x0.000000,y0.000000z1.000000,a-inf"},
      {"cvSetObjRot", [] { return cvSetObjRot(kNaN, 0, 1, 0); }, 0, nullptr},
      {"cvSetObjSize", [] { return cvSetObjSize(1, kNaN, 1); }, 0, "\nReceiveSize x1.000000,ynanz1.000000"},
      {"cvSetDensity", [] { return cvSetDensity(0); }, 0, ""},
      {"cvSetDensity", [] { return cvSetDensity(-1); }, 0, ""},
      {"cvSetDensity", [] { return cvSetDensity(kNaN); }, 0, ""},
      {"cvSetDensity", [] { return cvSetDensity(kInf); }, 0, ""},
      {"cvAddForce", [] { return cvAddForce(-1, 1, 1, 1); }, 0, "cvAddForce x1.000000y1.000000z1.000000--1"},
      {"cvAddForce", [] { return cvAddForce(10000, 1, 1, 1); }, 0, nullptr},
      {"cvAddForce", [] { return cvAddForce(INT_MIN, 1, 1, 1); }, 0, nullptr},
      {"cvAddForce", [] { return cvAddForce(INT_MAX, 1, 1, 1); }, 0, nullptr},
      {"cvAddForce", [] { return cvAddForce(0, kNaN, 0, 0); }, 0, nullptr},
      {"cvAddForce", [] { return cvAddForce(0, 0, 0, -kInf); }, 0, nullptr},
      {"cvAddForcex", [] { return cvAddForcex(0, kInf, 0, 0); }, 0,
       "cvAddForcex xinfy0.000000z0.000000cvAddForce xinfy0.000000z0.000000-1"},
      {"cvSetCameraPos", [] { return cvSetCameraPos(kNaN, 0, 0); }, 0, ""},
      {"cvSetCameraLookAt", [] { return cvSetCameraLookAt(0, kInf, 0); }, 0, ""},
      {"cvIncCameraPos", [] { return cvIncCameraPos(kNaN, 0, 0); }, 0, nullptr},
  };
  for (const RefusedCall& c : cases) ExpectRefused(c);
}

TEST_F(Refusals, SpawnFromPendingValuesBeforeAnySizeWasSet) {
  // SetUp has already set a size, so the engine is reset first and the physics started again. The
  // refusal then carries the name cvCreateObj, although cvCreateObjEx was called.
  ResetEngine(&os);
  StdoutOf([] { cvInitPhysics(); });
  ExpectRefused(
      {"cvCreateObjEx", [] { return cvCreateObjEx(0); }, -1, "CreateObject Type0x0.000000y0.000000z0.000000"});
}

TEST_F(Refusals, TheWorldKeepsWorkingAfterEveryRefusal) {
  StderrOf([&] {
    StdoutOf([] {
      cvCreateObj(0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN);
      cvAddForce(0, kNaN, kNaN, kNaN);
      cvSetDensity(kNaN);
      cvSetObjPos(kInf, kInf, kInf);
    });
  });
  StdoutOf([] {
    // Slot 2 shows that the refused spawn used up no slot. At x = 5 the new object falls clear of
    // the others.
    EXPECT_EQ(cvCreateObj(0, 5, 0, 2, 0, 0, 0, 0, 1, 1, 1), 2);
    // At 0.02 a step this is 4 seconds. Falling 2.5 units under gravity 1.5 takes about 1.8, which
    // leaves time to settle.
    for (int i = 0; i < 200; ++i) cvSimulationStep(0);
  });
  for (int i = 0; i < 3; ++i) {
    const dReal* p = dBodyGetPosition(Engine().objects.slots[i].body);
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << i;
    // Each object is 1 unit high, so its centre rests at half of that.
    EXPECT_NEAR(p[2], 0.5, 0.05) << "object " << i << " rests on the ground";
  }
}

}  // namespace
}  // namespace corvane::testing
