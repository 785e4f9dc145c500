// The physics world: its parameters, stepping, contacts with the ground, a
// repeated cvInitPhysics, and how the physics library's reports are shown.
#include <ode/ode.h>

#include <algorithm>
#include <cstdio>
#include <string>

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
    auto& scene = Engine().physics;
    dSpaceCollide(scene.space, &scene, &physics::NearPairCallback);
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

// Six unit spheres spawned at one point, high above the ground: 15 pairs
// overlap, and two spheres give one contact. With the budget lowered to 10
// joints a step tests 10 pairs, leaves 5 untested and says so on standard
// error at most once a second; the spheres are pushed apart over the
// following steps until no pair is left out.
TEST_F(PhysicsWorld, ContactBudgetStopsTestingPairsAndSaysSoOncePerSecond) {
  cvInitPhysics();
  cvCreateGround();
  Engine().physics.contactBudget = 10;
  StdoutOf([] {
    for (int i = 0; i < 6; ++i) cvCreateObj(CV_SHAPE_SPHERE, 0, 0, 10, 0, 0, 0, 0, 1, 1, 1);
  });
  const auto& scene = Engine().physics;
  std::string out;
  std::string err = StderrOf([&] { out = StdoutOf([] { EXPECT_EQ(cvSimulationStep(0), 1); }); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(scene.contactsThisStep, 10);
  EXPECT_EQ(scene.clippedPairsThisStep, 5);
  EXPECT_EQ(err,
            "cvSimulationStep: contact budget of 10 joints reached: 5 overlapping pairs were not tested in this step "
            "(objects spawned on top of each other?)\n");
  // Within the same second: clipped again, but nothing written.
  err = StderrOf([] { cvSimulationStep(0); });
  EXPECT_GT(scene.clippedPairsThisStep, 0);
  EXPECT_EQ(err, "");
  // A second later (the clock of the last note moved back) it is written again.
  Engine().physics.lastClipNoteNs -= 2000000000;
  err = StderrOf([] { cvSimulationStep(0); });
  EXPECT_NE(err.find("cvSimulationStep: contact budget of 10 joints reached"), std::string::npos) << err;

  int clearAfter = -1;
  StderrOf([&] {
    for (int i = 1; i <= 400 && clearAfter < 0; ++i) {
      cvSimulationStep(0);
      EXPECT_LE(scene.contactsThisStep, 10);
      if (scene.clippedPairsThisStep == 0) clearAfter = i;
    }
  });
  EXPECT_GT(clearAfter, 0) << "the spheres never separated";
}

// Two boxes at one point give several contact points; the pair that would
// pass the budget gets only the points left, so a step never makes more
// joints than the budget.
TEST_F(PhysicsWorld, ContactBudgetIsNeverPassedByThePointsOfOnePair) {
  cvInitPhysics();
  StdoutOf([] {
    for (int i = 0; i < 3; ++i) cvCreateObj(CV_SHAPE_BOX, 0, 0, 10, 0, 0, 0, 0, 1, 1, 1);
  });
  const auto& scene = Engine().physics;
  cvSimulationStep(1);
  const int unbounded = scene.contactsThisStep;
  ASSERT_GT(unbounded, 3) << "coincident boxes give more than one point a pair";
  for (int budget = 1; budget < unbounded; ++budget) {
    Engine().physics.contactBudget = budget;
    StderrOf([] { cvSimulationStep(1); });
    EXPECT_EQ(scene.contactsThisStep, budget);
  }
}

// The planes all lie at z = 0 and add only work: a world takes four, and
// each further cvCreateGround is refused with its line, makes no plane and
// adds nothing to a step. A new world takes four again.
TEST_F(PhysicsWorld, GroundPlanesPastFourAreRefusedAndCostNothing) {
  cvInitPhysics();
  StdoutOf([] { cvCreateObj(CV_SHAPE_BOX, 0, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1); });
  const auto& scene = Engine().physics;
  EXPECT_EQ(cvCreateGround(), 1);
  cvSimulationStep(1);
  const int onePlaneContacts = scene.contactsThisStep;
  ASSERT_GT(onePlaneContacts, 0);
  std::string err = StderrOf([] {
    for (int i = 1; i < physics::kMaxGroundPlanes; ++i) EXPECT_EQ(cvCreateGround(), 1);
  });
  EXPECT_EQ(err, "");
  cvSimulationStep(1);
  const int fourPlaneContacts = scene.contactsThisStep;
  EXPECT_EQ(fourPlaneContacts, physics::kMaxGroundPlanes * onePlaneContacts) << "each plane gives the box its points";
  for (int i = 0; i < 1000; ++i) {
    err = StderrOf([] { EXPECT_EQ(cvCreateGround(), 0); });
    ASSERT_EQ(err.rfind("cvCreateGround: refused: the world has 4 ground planes, the most it takes", 0), 0u) << err;
    ASSERT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(dSpaceGetNumGeoms(scene.space), 1 + physics::kMaxGroundPlanes) << "no plane past the fourth is made";
  cvSimulationStep(1);
  EXPECT_EQ(scene.contactsThisStep, fourPlaneContacts) << "a step costs what it cost with four planes";
  // A new world counts afresh.
  StdoutOf([] { cvInitPhysics(); });
  err = StderrOf([] {
    for (int i = 0; i < physics::kMaxGroundPlanes; ++i) EXPECT_EQ(cvCreateGround(), 1);
    EXPECT_EQ(cvCreateGround(), 0);
  });
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(dSpaceGetNumGeoms(Engine().physics.space), physics::kMaxGroundPlanes);
}

// The contact softness is fixed, so the weight one contact point carries
// is limited: an object that leans on a point with more than about 6 of
// mass sinks slowly through the ground. A unit box lying on a face (four
// points) rests up to a mass of about 25, a ball (one point) up to about 6.
TEST_F(PhysicsWorld, ObjectsRestOnTheGroundUpToAboutSixOfMassPerContactPoint) {
  struct Case {
    int shape;
    float density;  // a unit box's mass is its density, a unit ball's 0.52 of it
    bool rests;
  };
  for (const Case c :
       {Case{CV_SHAPE_BOX, 0.5f, true}, Case{CV_SHAPE_BOX, 25.0f, true}, Case{CV_SHAPE_BOX, 40.0f, false},
        Case{CV_SHAPE_BOX, 1000.0f, false}, Case{CV_SHAPE_SPHERE, 0.5f, true}, Case{CV_SHAPE_SPHERE, 12.0f, true},
        Case{CV_SHAPE_SPHERE, 20.0f, false}}) {
    StartOver();
    cvInitPhysics();
    cvCreateGround();
    cvSetDensity(c.density);
    StdoutOf([&] { cvCreateObj(c.shape, 0, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1); });
    for (int i = 0; i < 1000; ++i) cvSimulationStep(0);
    const dReal z = dBodyGetPosition(Body(0))[2];
    if (c.rests) {
      EXPECT_NEAR(z, 0.5, 0.02) << "shape " << c.shape << " density " << c.density;
    } else {
      EXPECT_LT(z, 0.3) << "shape " << c.shape << " density " << c.density;
    }
  }
}

TEST_F(PhysicsWorld, MessageReportGoesToStandardErrorInItsFormat) {
  physics::InstallReportHooks(Engine().physics);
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

// The box's text is the library's message, formatted: the line says why.
TEST_F(PhysicsWorldDeathTest, FatalReportShowsItsBoxAndAborts) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  os.echoBoxesToStderr = true;
  EXPECT_DEATH(
      {
        physics::InstallReportHooks(Engine().physics);
        dDebug(2, "bad argument %d in %s", 7, "dBodySetMass");
      },
      "Corvane Engine Error!! 2: bad argument 7 in dBodySetMass\n");
  // The library's own checks end up in the same report.
  EXPECT_DEATH(
      {
        physics::InstallReportHooks(Engine().physics);
        dInitODE();
        dWorldID world = dWorldCreate();
        dMass zero;
        dMassSetZero(&zero);
        dBodySetMass(dBodyCreate(world), &zero);
      },
      "Corvane Engine Message 2: \n(.|\n)*Corvane Engine Error!! 1: assertion \"dMassCheck\\(mass\\)\" failed in "
      "dBodySetMass\\(\\) \\[[^]\n]*ode\\.cpp:[0-9]+\\]\n");
}

}  // namespace
}  // namespace corvane::testing
