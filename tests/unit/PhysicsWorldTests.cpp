// The physics world: its parameters, stepping, contacts with the ground, a
// repeated cvInitPhysics, and how the physics library's reports are shown.
#include <ode/ode.h>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {
namespace {

class PhysicsWorld : public EngineFixture {
 protected:
  dBodyID Body(int index) { return Engine().objects.slots[index].body; }
  int SpawnBox(float z, float side = 1.0f) {
    return cvCreateObj(CV_SHAPE_BOX, 0.0f, 0.0f, z, 0.0f, 0.0f, 0.0f, 0.0f, side, side, side);
  }
  // Contacts that one collision pass makes for a body.
  int ContactsOf(dBodyID body) {
    const auto& scene = Engine().physics;
    dSpaceCollide(scene.space, nullptr, &physics::NearPairCallback);
    const int joints = dBodyGetNumJoints(body);
    dJointGroupEmpty(scene.contactGroup);
    return joints;
  }
};

TEST_F(PhysicsWorld, InitTracesAndSetsEveryWorldParameter) {
  EXPECT_EQ(StdoutOf([] { EXPECT_EQ(cvInitPhysics(), 1); }), "init engine...ok\n");
  const dWorldID world = Engine().physics.world;
  ASSERT_NE(world, nullptr);
  ASSERT_NE(Engine().physics.space, nullptr);
  ASSERT_NE(Engine().physics.contactGroup, nullptr);
  EXPECT_EQ(dSpaceGetClass(Engine().physics.space), dHashSpaceClass);

  dVector3 gravity;
  dWorldGetGravity(world, gravity);
  EXPECT_EQ(gravity[0], 0);
  EXPECT_EQ(gravity[1], 0);
  EXPECT_EQ(gravity[2], -1.5);
  EXPECT_FLOAT_EQ(float(dWorldGetCFM(world)), 0.00001f);
  EXPECT_FLOAT_EQ(float(dWorldGetERP(world)), 0.2f);
  EXPECT_NE(dWorldGetAutoDisableFlag(world), 0);
  EXPECT_EQ(dWorldGetAutoDisableAverageSamplesCount(world), 10u);
  EXPECT_EQ(dWorldGetAutoDisableSteps(world), 10);
  EXPECT_EQ(dWorldGetAutoDisableTime(world), 0);
  EXPECT_EQ(dWorldGetQuickStepNumIterations(world), 64);
  EXPECT_FLOAT_EQ(float(dWorldGetContactMaxCorrectingVel(world)), 0.1f);
  EXPECT_FLOAT_EQ(float(dWorldGetContactSurfaceLayer(world)), 0.001f);
}

TEST_F(PhysicsWorld, FreeFallGainsPointZeroThreePerStepAndPauseKeepsEverything) {
  cvInitPhysics();
  const int box = SpawnBox(50.0f);
  for (int step = 1; step <= 5; ++step) {
    EXPECT_EQ(cvSimulationStep(0), 1);
    EXPECT_NEAR(dBodyGetLinearVel(Body(box))[2], -0.03 * step, 1e-7) << "after step " << step;
  }
  // A paused step moves nothing and keeps the pending force for the next
  // advancing step, which applies it for exactly 0.02.
  const dReal zBefore = dBodyGetPosition(Body(box))[2];
  const dReal mass = 0.5;  // density 0.5, unit cube
  cvAddForce(box, 0.0f, 0.0f, 10.0f);
  EXPECT_EQ(cvSimulationStep(1), 1);
  EXPECT_EQ(dBodyGetPosition(Body(box))[2], zBefore);
  EXPECT_NEAR(dBodyGetLinearVel(Body(box))[2], -0.15, 1e-7);
  cvSimulationStep(0);
  EXPECT_NEAR(dBodyGetLinearVel(Body(box))[2], -0.15 - 0.03 + 10.0 / mass * 0.02, 1e-6);
  cvSimulationStep(0);
  EXPECT_NEAR(dBodyGetLinearVel(Body(box))[2], -0.15 - 0.06 + 10.0 / mass * 0.02, 1e-6);
}

TEST_F(PhysicsWorld, BoxOnTheGroundGetsContactsFromEveryPlaneAndComesToRest) {
  cvInitPhysics();
  cvCreateGround();
  const int box = SpawnBox(0.5f);
  const int onePlane = ContactsOf(Body(box));
  EXPECT_GE(onePlane, 1);
  EXPECT_LE(onePlane, physics::kMaxContactsPerPair);
  cvCreateGround();
  EXPECT_EQ(ContactsOf(Body(box)), 2 * onePlane);

  for (int i = 0; i < 500; ++i) cvSimulationStep(0);
  EXPECT_NEAR(dBodyGetPosition(Body(box))[2], 0.5, 0.01);
  EXPECT_FALSE(dBodyIsEnabled(Body(box))) << "a settled body is taken out of the step";
  // No contact joint outlives a step.
  EXPECT_EQ(dBodyGetNumJoints(Body(box)), 0);
}

TEST_F(PhysicsWorld, GroundBeforeAnyWorldBelongsToNoSpaceAndSpawnsAreRefused) {
  EXPECT_EQ(cvCreateGround(), 1);
  std::string err = StderrOf([&] { EXPECT_EQ(cvSimulationStep(0), 0); });
  EXPECT_NE(err.find("cvSimulationStep: refused"), std::string::npos) << err;
  err = StderrOf([&] { EXPECT_EQ(SpawnBox(1.0f), -1); });
  EXPECT_NE(err.find("cvCreateObj: refused"), std::string::npos) << err;
  EXPECT_EQ(Engine().objects.fillCount, 0);
}

TEST_F(PhysicsWorld, SecondInitMakesAFreshWorldAndRestartsTheTable) {
  cvInitPhysics();
  cvCreateGround();
  for (int i = 0; i < 3; ++i) SpawnBox(5.0f + float(i));

  StdoutOf([] { cvInitPhysics(); });
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), 0);
  EXPECT_EQ(Engine().objects.fillCount, 0);
  EXPECT_EQ(Engine().objects.recycleCursor, 0);
  for (const ObjectSlot& slot : Engine().objects.slots) {
    ASSERT_EQ(slot.body, nullptr);
    ASSERT_EQ(slot.geometry[0], nullptr);
  }
  // The new world has no ground until one is made: a box falls through.
  EXPECT_EQ(SpawnBox(0.5f), 0);
  for (int i = 0; i < 50; ++i) cvSimulationStep(0);
  EXPECT_LT(dBodyGetPosition(Body(0))[2], 0.0);
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), 1);
}

TEST_F(PhysicsWorld, MessageReportGoesToStandardErrorInItsFormat) {
  physics::InstallReportHooks();
  struct Case {
    int number;
    const char* expected;
  };
  for (const Case& c : {Case{2, "\nCorvane Engine Message 2: \n"}, Case{0, "\nCorvane Engine Message: \n"}}) {
    std::string out;
    const std::string err = StderrOf([&] { out = StdoutOf([&] { dMessage(c.number, "mass must be > 0"); }); });
    EXPECT_EQ(err, c.expected);
    EXPECT_EQ(out, "");
  }
}

using PhysicsWorldDeathTest = PhysicsWorld;

TEST_F(PhysicsWorldDeathTest, FatalReportShowsItsBoxAndAborts) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  os.echoBoxesToStderr = true;
  EXPECT_DEATH(
      {
        physics::InstallReportHooks();
        dDebug(2, "bad argument");
      },
      "Corvane Engine Error!! 2: \n");
  // The library's own checks end up in the same report.
  EXPECT_DEATH(
      {
        physics::InstallReportHooks();
        dInitODE();
        dWorldID world = dWorldCreate();
        dMass zero;
        dMassSetZero(&zero);
        dBodySetMass(dBodyCreate(world), &zero);
      },
      "Corvane Engine Message 2: \n(.|\n)*Corvane Engine Error!! 1: \n");
}

}  // namespace
}  // namespace corvane::testing
