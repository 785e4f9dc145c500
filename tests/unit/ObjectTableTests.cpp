// The object table: traces, slot order and recycling, shapes and masses,
// pending spawn values, forces and the test box.
#include <ode/ode.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "physics/ObjectQueries.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {
namespace {

// Each test starts with a world already made and an empty object table. Captured output therefore
// holds only what the test's own calls write, since SetUp drops the start trace of cvInitPhysics.
class ObjectTable : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StdoutOf([] { cvInitPhysics(); });
  }
  // Reads the table straight from the engine state, without asking whether the slot was ever
  // filled; an empty slot has a null body.
  const ObjectSlot& Slot(int index) { return Engine().objects.slots[index]; }
  // ODE copies the body's mass into the local struct. The slot must hold a body, as ODE gets its
  // pointer unchecked.
  dReal MassOf(int index) {
    dMass mass;
    dBodyGetMass(Slot(index).body, &mass);
    return mass.mass;
  }
};

struct TraceCase {
  const char* name;
  std::function<void()> calls;
  const char* expected;
};

// The cases share one world and run in order, so state carries over: the first two spawns fill
// slots 0 and 1, which leaves slot 7 empty and gives cvAddForcex an object to push.
TEST_F(ObjectTable, ExportsTraceExactlyWhatTheyReceive) {
  const TraceCase cases[] = {
      {"pending spawn",
       [] {
         // cvSetObjPos writes x twice, once on a Receive line and again on the ReceivePos line.
         // The spawn at the end then traces the pending position, which shows that cvCreateObjEx
         // took it from these setters.
         cvSetObjPos(0.1f, 0.1f, 10.25f);
         cvSetObjRot(0.5f, 0.25f, 1.0f, 90.0f);
         cvSetObjSize(0.75f, 0.2f, 0.2f);
         cvCreateObjEx(0);
       },
       "\nReceive x0.100000\nReceivePos x0.100000,y0.100000z10.250000"
       "\nReceiveRot x0.500000,y0.250000z1.000000,a90.000000"
       "\nReceiveSize x0.750000,y0.200000z0.200000"
       "CreateObject Type0x0.100000y0.100000z10.250000"},
      {"explicit spawn", [] { cvCreateObj(2, -1.5f, 2.0f, 3.0f, 0, 0, 1, 0.5f, 1, 2, 3); },
       "CreateObject Type2x-1.500000y2.000000z3.000000"},
      {"force", [] { cvAddForce(7, 1.0f, -2.5f, 0.0f); }, "cvAddForce x1.000000y-2.500000z0.000000-7"},
      {"force on slot 1", [] { cvAddForcex(12345, 0.0f, 0.0f, 3.0f); },
       "cvAddForcex x0.000000y0.000000z3.000000cvAddForce x0.000000y0.000000z3.000000-1"},
      {"silent exports",
       [] {
         cvSetDensity(2.0f);
         cvCreateBox(1, 2, 3, 4, 5, 6, 7);
         cvCreateGround();
       },
       ""},
      {"test box", [] { cvSetObjPosx(-2.0f); }, "Receive x-2.000000"},
      {"large values", [] { cvSetObjPos(1e10f, -0.0f, 3.5e-7f); },
       "\nReceive x10000000000.000000\nReceivePos x10000000000.000000,y-0.000000z0.000000"},
  };
  for (const TraceCase& c : cases) {
    // The whole text is compared, so a stray line break or a changed separator fails. Numbers are
    // printed with six decimals: 3.5e-7 comes out as 0.000000, while negative zero keeps its sign.
    EXPECT_EQ(StdoutOf(c.calls), c.expected) << c.name;
  }
}

TEST_F(ObjectTable, SlotsAreHandedOutInOrderThenTheOldestIsRecycled) {
  cvSetObjSize(1, 1, 1);
  StdoutOf([&] {
    // The shape number cycles through 0, 1 and 2, so slot order is shown not to depend on the
    // shape. A failed ASSERT leaves only this lambda, not the test.
    for (int i = 0; i < CV_OBJECT_CAPACITY; ++i) ASSERT_EQ(cvCreateObjEx(i % 3), i);
  });
  EXPECT_EQ(Engine().objects.fillCount, CV_OBJECT_CAPACITY);
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), CV_OBJECT_CAPACITY);

  std::vector<int> recycled;
  StdoutOf([&] {
    // Two spawns more than the table holds: one full round of recycling, then the first two slots
    // of the next round.
    for (int i = 0; i < CV_OBJECT_CAPACITY + 2; ++i) recycled.push_back(cvCreateObjEx(0));
  });
  EXPECT_EQ(recycled[0], 0);
  EXPECT_EQ(recycled[1], 1);
  EXPECT_EQ(recycled[CV_OBJECT_CAPACITY - 1], CV_OBJECT_CAPACITY - 1);
  EXPECT_EQ(recycled[CV_OBJECT_CAPACITY], 0) << "after slot 9999 slot 0 comes again";
  EXPECT_EQ(recycled[CV_OBJECT_CAPACITY + 1], 1);
  // The cursor names the slot to be recycled next. After 10002 recycling spawns it has wrapped
  // once and stands at 10002 - 10000 = 2.
  EXPECT_EQ(Engine().objects.recycleCursor, 2);
  EXPECT_EQ(Engine().objects.fillCount, CV_OBJECT_CAPACITY);
  // The old objects are gone: the space holds exactly one geometry a slot.
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), CV_OBJECT_CAPACITY);
  EXPECT_NE(Slot(0).body, nullptr);
  // Samples both ends and the middle of the table. The body's user data must give back its own
  // slot index, also for the new bodies put in by recycling.
  for (int i : {0, 1, 4999, 9999}) {
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(dBodyGetData(Slot(i).body)), i);
    EXPECT_EQ(dGeomGetBody(Slot(i).geometry[0]), Slot(i).body);
    EXPECT_EQ(Slot(i).geometry[1], nullptr);
    EXPECT_EQ(Slot(i).geometry[2], nullptr);
  }
}

TEST_F(ObjectTable, ShapesGetTheirGeometryAndMassFromSizeAndDensity) {
  struct Case {
    int shape;
    float sx, sy, sz;
    float density;
    double mass;
  };
  const double pi = M_PI;
  // A box uses all three sizes. A sphere takes sx as its diameter and ignores the rest: 2.0 gives
  // radius 1 and a mass of 0.5 * 4/3 * pi, about 2.09. A capsule takes sx as diameter and sy as
  // the length of its cylinder; with length 0 only the two half balls are left. The box sizes are
  // widened from float, because 0.2f is not exactly 0.2.
  const Case cases[] = {
      {CV_SHAPE_BOX, 1.0f, 0.2f, 0.2f, 0.5f, 0.5 * 1.0 * double(0.2f) * double(0.2f)},
      {CV_SHAPE_BOX, 1.0f, 1.0f, 1.0f, 2.0f, 2.0},
      {CV_SHAPE_SPHERE, 2.0f, 7.0f, 9.0f, 0.5f, 0.5 * 4.0 / 3.0 * pi},
      {CV_SHAPE_CAPSULE, 1.0f, 3.0f, 9.0f, 0.5f, 0.5 * (pi * 0.25 * 3.0 + 4.0 / 3.0 * pi * 0.125)},
      {CV_SHAPE_CAPSULE, 1.0f, 0.0f, 0.0f, 1.0f, 4.0 / 3.0 * pi * 0.125},
  };
  StdoutOf([&] {
    for (const Case& c : cases) {
      // Density applies to the spawns that follow, so it has to be set before each one.
      ASSERT_EQ(cvSetDensity(c.density), 1);
      const int index = cvCreateObj(c.shape, 0, 0, 5, 0, 0, 0, 0, c.sx, c.sy, c.sz);
      ASSERT_GE(index, 0);
      EXPECT_NEAR(MassOf(index), c.mass, 1e-6) << "shape " << c.shape << " index " << index;
    }
  });
  EXPECT_NEAR(MassOf(0), 0.02, 1e-7);
  EXPECT_NEAR(MassOf(1), 2.0, 1e-12) << "objects keep the mass of their spawn";

  dVector3 lengths;
  // ODE gives full side lengths here, not half extents.
  dGeomBoxGetLengths(Slot(0).geometry[0], lengths);
  EXPECT_FLOAT_EQ(float(lengths[0]), 1.0f);
  EXPECT_FLOAT_EQ(float(lengths[1]), 0.2f);
  EXPECT_EQ(dGeomGetClass(Slot(2).geometry[0]), dSphereClass);
  EXPECT_EQ(dGeomSphereGetRadius(Slot(2).geometry[0]), 1.0);
  dReal radius = 0, length = 0;
  // The length leaves out the round ends: this capsule measures 3 + 2 * 0.5 = 4 from tip to tip.
  dGeomCapsuleGetParams(Slot(3).geometry[0], &radius, &length);
  EXPECT_EQ(radius, 0.5);
  EXPECT_EQ(length, 3.0);
}

TEST_F(ObjectTable, RotationComesFromAxisAndAngle) {
  struct Case {
    float ax, ay, az, angle;
  };
  // A zero axis must give no rotation whatever the angle, and the axis length must not matter: (0,
  // 0, 5) turns like (0, 0, 1).
  const Case cases[] = {{0, 0, 0, 2.0f}, {0, 0, 1, 0.7f}, {0, 0, 5, 0.7f}, {1, 1, 0, float(M_PI)}};
  StdoutOf([&] {
    for (const Case& c : cases) cvCreateObj(0, 0, 0, 5, c.ax, c.ay, c.az, c.angle, 1, 1, 1);
  });
  // ODE stores a rotation as three rows of four values, the fourth being padding, so row r and
  // column c are found at r * 4 + c. Index 4 is row 1, column 0, and index 10 is row 2, column 2.
  const dReal* identity = dBodyGetRotation(Slot(0).body);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_NEAR(identity[row * 4 + col], row == col ? 1.0 : 0.0, 1e-12);
  const dReal* unitAxis = dBodyGetRotation(Slot(1).body);
  const dReal* longAxis = dBodyGetRotation(Slot(2).body);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(unitAxis[i], longAxis[i], 1e-12);
  // The angle arrives as the float 0.7f, which is slightly off the double 0.7, hence the wider
  // tolerance.
  EXPECT_NEAR(unitAxis[0], std::cos(0.7), 1e-6);
  EXPECT_NEAR(unitAxis[5], std::cos(0.7), 1e-6);
  EXPECT_NEAR(unitAxis[4], std::sin(0.7), 1e-6);
  // A half turn about (1, 1, 0) swaps x and y and flips z.
  const dReal* halfTurn = dBodyGetRotation(Slot(3).body);
  EXPECT_NEAR(halfTurn[1], 1.0, 1e-6);
  EXPECT_NEAR(halfTurn[10], -1.0, 1e-6);
}

TEST_F(ObjectTable, PendingValuesStayUntilSetAgain) {
  StdoutOf([] {
    cvSetObjPos(1, 2, 3);
    cvSetObjRot(0, 0, 1, 0.5f);
    cvSetObjSize(0.5f, 0.5f, 0.5f);
    cvCreateObjEx(0);
    cvCreateObjEx(0);
  });
  for (int i : {0, 1}) {
    const dReal* p = dBodyGetPosition(Slot(i).body);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
  }
  // Equal inputs must give equal matrices, so no tolerance is used.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dBodyGetRotation(Slot(0).body)[i], dBodyGetRotation(Slot(1).body)[i]);
}

TEST_F(ObjectTable, ForcesActOnceOnTheirSlotAndEmptySlotsGetNothing) {
  StdoutOf([] {
    cvCreateObj(0, 0, 0, 50, 0, 0, 0, 0, 1, 1, 1);  // slot 0, mass 0.5
    cvCreateObj(0, 5, 0, 50, 0, 0, 0, 0, 1, 1, 1);  // slot 1
    EXPECT_EQ(cvAddForce(0, 1.0f, 0, 0), 1);
    // The first argument is ignored, even when negative: the force goes to slot 1.
    EXPECT_EQ(cvAddForcex(-99, 0, 2.0f, 0), 1);
    EXPECT_EQ(cvAddForce(500, 1, 1, 1), 1);  // never filled
    cvSimulationStep(0);
    cvSimulationStep(0);
  });
  // A force of 1 on a mass of 0.5 for one step of 0.02 gives a speed of 0.04. Had it acted in the
  // second step too, this would read 0.08.
  EXPECT_NEAR(dBodyGetLinearVel(Slot(0).body)[0], 1.0 / 0.5 * 0.02, 1e-7);
  EXPECT_EQ(dBodyGetLinearVel(Slot(0).body)[1], 0);
  EXPECT_NEAR(dBodyGetLinearVel(Slot(1).body)[1], 2.0 / 0.5 * 0.02, 1e-7);
  EXPECT_EQ(dBodyGetLinearVel(Slot(1).body)[0], 0);
  EXPECT_EQ(Engine().objects.fillCount, 2);
}

// A body that the world has put to sleep is woken by a force (and both
// exports say nothing more than their traces).
TEST_F(ObjectTable, ForceWakesASleepingBody) {
  std::string err;
  StdoutOf([&] {
    cvCreateGround();
    cvCreateObj(0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1);  // slot 0, resting
    cvCreateObj(0, 3, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1);  // slot 1, resting
    // 200 steps of 0.02 are four simulated seconds, time for both boxes to settle and be put to
    // sleep. The assertions below make sure of that, as the wake-up check would mean nothing on
    // bodies still awake.
    for (int i = 0; i < 200; ++i) cvSimulationStep(0);
    ASSERT_FALSE(dBodyIsEnabled(Slot(0).body));
    ASSERT_FALSE(dBodyIsEnabled(Slot(1).body));
    err = StderrOf([] {
      cvAddForce(0, 50.0f, 0, 0);
      cvAddForcex(7, 0, 50.0f, 0);
    });
    EXPECT_TRUE(dBodyIsEnabled(Slot(0).body));
    EXPECT_TRUE(dBodyIsEnabled(Slot(1).body));
    for (int i = 0; i < 20; ++i) cvSimulationStep(0);
  });
  EXPECT_EQ(err, "");
  EXPECT_GT(dBodyGetPosition(Slot(0).body)[0], 0.05) << "the push moved the box along x";
  EXPECT_GT(dBodyGetPosition(Slot(1).body)[1], 0.05) << "the push moved the box along y";
}

// Recycling releases the oldest object; what rested on it is woken and
// falls instead of sleeping in mid-air. Slot 0 is a slab on the ground with
// a box on it; the other slots are filled far away, high above the ground.
TEST_F(ObjectTable, RecyclingWakesWhatRestedOnTheReleasedObject) {
  StdoutOf([&] {
    cvCreateGround();
    cvCreateObj(0, 0, 0, 0.5f, 0, 0, 0, 0, 4, 4, 1);        // slot 0: slab, top at 1
    cvCreateObj(0, 0, 0, 1.5f, 0, 0, 0, 0, 1, 1, 1);        // slot 1: box on it
    // This box spans x from 1.5 to 1.9 and the first one from -0.5 to 0.5, so both rest on the
    // slab, which reaches to 2, without touching each other.
    cvCreateObj(0, 1.7f, 0, 1.5f, 0, 0, 0, 0, 0.4f, 1, 1);  // slot 2: a second box
    for (int i = 0; i < 200; ++i) cvSimulationStep(0);
    ASSERT_FALSE(dBodyIsEnabled(Slot(1).body));
    ASSERT_FALSE(dBodyIsEnabled(Slot(2).body));
    ASSERT_NEAR(dBodyGetPosition(Slot(1).body)[2], 1.5, 0.01);
    // Fill the table far away and high up, where nothing touches anything.
    for (int i = 3; i < CV_OBJECT_CAPACITY; ++i) {
      // A grid of 100 columns with a spacing of 3: slot 345 lands at x = 100 + 3 * 45 = 235 and y
      // = 3 * 3 = 9.
      cvCreateObj(1, 100.0f + 3.0f * float(i % 100), 3.0f * float(i / 100), 5000, 0, 0, 0, 0, 1, 1, 1);
    }
    // The next spawn recycles slot 0 (the slab), also far away.
    ASSERT_EQ(cvCreateObj(1, -100.0f, 0, 5000, 0, 0, 0, 0, 1, 1, 1), 0);
    // Checked before any further step, so it is the recycling spawn itself that wakes the boxes.
    EXPECT_TRUE(dBodyIsEnabled(Slot(1).body));
    EXPECT_TRUE(dBodyIsEnabled(Slot(2).body));
    // Three simulated seconds. Falling the slab's height of 1 under a gravity of 1.5 takes about
    // 1.15, which leaves time to settle with the centre at 0.5.
    for (int i = 0; i < 150; ++i) cvSimulationStep(0);
  });
  EXPECT_NEAR(dBodyGetPosition(Slot(1).body)[2], 0.5, 0.01);
  EXPECT_NEAR(dBodyGetPosition(Slot(2).body)[2], 0.5, 0.01);
}

TEST_F(ObjectTable, TestBoxShowsTheValueAndStoresNothing) {
  StdoutOf([] { cvSetObjPos(4, 5, 6); });
  int result = 0;
  StdoutOf([&] { result = cvSetObjPosx(1.5f); });
  EXPECT_EQ(result, 1);
  StdoutOf([&] { cvSetObjPosx(-FLT_MAX); });
  ASSERT_EQ(os.boxes.size(), 2u);
  EXPECT_EQ(os.boxes[0].text, "SetPosObject x1.500000");
  EXPECT_EQ(os.boxes[0].caption, "");
  EXPECT_EQ(os.boxes[0].type, platform::MB_OK);
  // The 14 characters of the label, a minus sign, 39 digits, the point and six decimals add up to
  // 61.
  EXPECT_EQ(os.boxes[1].text.size(), 61u) << "the longest float fits whole";
  EXPECT_EQ(os.boxes[1].text.substr(0, 15), "SetPosObject x-");
  const SpawnParams& spawn = Engine().objects.spawn;
  EXPECT_EQ(spawn.position.x, 4.0f);
  EXPECT_EQ(spawn.position.y, 5.0f);
  EXPECT_EQ(spawn.position.z, 6.0f);
}

// The physics functions touch only the state they are handed: a world and
// a table made here spawn, step and read back on their own, while the
// engine's world (made by SetUp) and its table stay as they were.
TEST_F(ObjectTable, AWorldAndTableOfTheirOwnLeaveTheEnginesAlone) {
  const auto scene = std::make_unique<physics::PhysicsScene>();
  const auto table = std::make_unique<physics::ObjectTable>();
  // Declared after both owners, so it is destroyed before them and releases the ODE objects while
  // scene and table still exist. This also holds when an ASSERT returns early.
  struct Release {
    physics::PhysicsScene& scene;
    physics::ObjectTable& table;
    ~Release() { physics::ReleaseScene(scene, table); }
  } release{*scene, *table};
  EXPECT_EQ(StdoutOf([&] { EXPECT_EQ(physics::InitPhysics(*scene, *table), 1); }), "init engine...ok\n");
  ASSERT_TRUE(physics::HasScene(*scene));
  ASSERT_NE(scene->world, Engine().physics.world);

  const SpawnParams low{{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, {1.0f, 1.0f, 1.0f}};
  const SpawnParams high{{3.0f, 0.0f, 8.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, {1.0f, 1.0f, 1.0f}};
  StdoutOf([&] {
    EXPECT_EQ(physics::CreateObj(*scene, *table, "cvCreateObj", kShapeBox, low), 0);
    EXPECT_EQ(physics::CreateObj(*scene, *table, "cvCreateObj", kShapeSphere, high), 1);
  });
  // Each step adds 0.03 of downward speed and lasts 0.02, so 25 steps drop the sphere by 0.0006 *
  // (1 + 2 + ... + 25) = 0.195, to about 7.8. This world has no ground to stop it.
  for (int step = 0; step < 25; ++step) ASSERT_EQ(physics::SimulationStep(*scene, *table, 0), 1);

  EXPECT_EQ(physics::GetObjCount(*table), 2);
  EXPECT_EQ(physics::GetObjShape(*table, 1), kShapeSphere);
  float pose[7];
  ASSERT_EQ(physics::GetObjPose(*table, 1, pose), 1);
  EXPECT_LT(pose[2], 8.0f) << "the sphere falls in its own world";
  EXPECT_GT(pose[2], 7.0f);

  // The engine's world exists since SetUp, so a spawn that reached it by mistake would show up in
  // these counts.
  EXPECT_EQ(cvGetObjCount(), 0) << "nothing was spawned into the engine's table";
  EXPECT_EQ(Engine().objects.fillCount, 0);
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), 0);
  EXPECT_EQ(cvSimulationStep(0), 1) << "the engine's own world steps on";
}

TEST_F(ObjectTable, CreateBoxCreatesNothing) {
  // Reports success although nothing is made. A world is present, so its absence is not the reason
  // for the empty table.
  EXPECT_EQ(cvCreateBox(0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(Engine().objects.fillCount, 0);
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), 0);
}

}  // namespace
}  // namespace corvane::testing
