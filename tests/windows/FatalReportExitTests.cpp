// On Windows the physics library's fatal report ends the process with exit
// code 3, after its box (whose text is the library's message).
#include <ode/ode.h>

#include "EngineFixture.h"
#include "physics/PhysicsScene.h"

namespace corvane::testing {
namespace {

using FatalReportDeathTest = EngineFixture;

TEST_F(FatalReportDeathTest, EndsTheProcessWithExitCodeThreeAfterItsBox) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  os.echoBoxesToStderr = true;
  EXPECT_EXIT(
      {
        physics::InstallReportHooks(Engine().physics);
        dDebug(2, "bad argument %d in %s", 7, "dBodySetMass");
      },
      ::testing::ExitedWithCode(3), "Corvane Engine Error!! 2: bad argument 7 in dBodySetMass\n");
  // The library's own checks end up in the same report. (GoogleTest's
  // patterns on Windows are its simple ones: no groups, no line breaks.)
  EXPECT_EXIT(
      {
        physics::InstallReportHooks(Engine().physics);
        dInitODE();
        dWorldID world = dWorldCreate();
        dMass zero;
        dMassSetZero(&zero);
        dBodySetMass(dBodyCreate(world), &zero);
      },
      ::testing::ExitedWithCode(3), "Corvane Engine Error!! 1: assertion .dMassCheck.mass.. failed in dBodySetMass");
}

}  // namespace
}  // namespace corvane::testing
