// Scenes every value of which the limits take, but whose step the solver
// could not carry: each once ended the process inside the physics
// library's step (its check that a body's rotation can be normalised).
// Each case runs in a child process of its own, so that a case that still
// ends the process fails alone; after every step every object as the
// read-backs hand it out must be finite, within the world and turned by a
// unit quaternion, and what the engine says on standard error must match
// the case's pattern.
//
// The last cases reach inside the world: a body given a motion that no
// step can carry stands for whatever else a solver might still diverge
// in, to show that the step's own check puts it back where it was.
#include <ode/ode.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "WorldInvariants.h"

namespace corvane::testing {
namespace {

struct BlowUpCase {
  const char* name;
  // Builds the scene; `beforeStep` runs before each numbered step (from 1).
  std::function<void()> build;
  int steps;
  std::function<void(int step)> beforeStep;
  // What standard error must hold (GoogleTest's regular expressions).
  const char* saidOnStderr;
};

// A case is named by its name in test output.
void PrintTo(const BlowUpCase& c, std::ostream* out) { *out << c.name; }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

dBodyID BodyIn(int slot) { return Engine().objects.slots[slot].body; }

// A capsule 0.01 across and 1000 long, turned 0.3 about (1, 0.3, 0), its
// middle at the origin: half of it in the ground.
void SpawnThinLongCapsule() { cvCreateObj(CV_SHAPE_CAPSULE, 0, 0, 0, 1, 0.3f, 0, 0.3f, 0.01f, 1000.0f, 0); }

const BlowUpCase kCases[] = {
    {"PoleHalfThroughTheGround",
     [] {
       cvInitPhysics();
       cvCreateGround();
       cvCreateObj(CV_SHAPE_BOX, 0, 0, 0, 1, 0, 0, 0.3f, 0.1f, 0.1f, 1000.0f);  // mass 5
     },
     500, nullptr, ""},
    // The fuzzer's case, minimised to eight calls, then 200 steps more.
    {"ThinCapsuleUnderAHugeBox",
     [] {
       cvInitPhysics();
       cvCreateGround();
       cvCreateObj(CV_SHAPE_CAPSULE, 3.347716398847192f, -1.9215358576086725f, 0.16204551841046633f, 8.21912073324885f,
                   4.0f, 4.0f, 7.833555006774002f, 0.01f, 100.0f, 1.7241007556056422f);
       cvSimulationStep(0);
       cvSimulationStep(0);
       cvSimulationStep(0);
       cvCreateObj(CV_SHAPE_BOX, 17.065602082268185f, 0.0100001f, 1e-20f, 4.0f, -1e-45f, 1.4079648222739637e-24f,
                   4.47115182496465f, 16.087420797885258f, 18.512334309241083f, 1000.0f);
     },
     200, nullptr, ""},
    {"ThinLongCapsuleThroughTheGround",
     [] {
       cvInitPhysics();
       cvCreateGround();
       SpawnThinLongCapsule();
     },
     100, nullptr, ""},
    // Spawned before the ground is made, then pushed.
    {"ThinLongCapsuleThroughGroundMadeAfterIt",
     [] {
       cvInitPhysics();
       SpawnThinLongCapsule();
       cvCreateGround();
     },
     100,
     [](int step) {
       if (step == 3) cvAddForce(0, 0, 0, 0.001f);
     },
     ""},
    // A body whose speed the step leaves NaN while its spin stays finite:
    // it would be handed out at a NaN position.
    {"BodyTheStepLeavesAtANaNPosition",
     [] {
       cvInitPhysics();
       cvCreateObj(CV_SHAPE_BOX, 1, 2, 3, 0, 0, 1, 0, 1, 1, 1);
     },
     20,
     [](int step) {
       if (step == 5) dBodySetLinearVel(BodyIn(0), kNaN, 0, 0);
     },
     "cvSimulationStep: the solver diverged in the object in slot 0 \\(its motion was no longer finite\\): it is "
     "put back where the step found it"},
    // A spin of 1e22 as a diverging solver leaves it (the body's gyroscopic
    // term, which would take it away at once, left out): the step's turn of
    // the rotation overflows its squared length, which then normalises to
    // (0, 0, 0, 0). The step's cap on spin takes such a spin away (its
    // square overflows single precision); a lesser one past the spin limit
    // it scales down to the cap, and the body is stopped after the step.
    {"BodySpinningTooFastForItsRotation",
     [] {
       cvInitPhysics();
       cvCreateObj(CV_SHAPE_SPHERE, 1, 2, 3, 0, 0, 1, 0, 1, 0, 0);
       dBodySetGyroscopicMode(BodyIn(0), 0);
     },
     20,
     [](int step) {
       if (step == 5) dBodySetAngularVel(BodyIn(0), 1e22f, 0, 0);
     },
     ""},
};

// "" when every object's read-back is sane, otherwise what is not.
std::string ReadBackFault(int step) {
  const std::int32_t count = cvGetObjCount();
  std::vector<CvObjRecord> records(static_cast<std::size_t>(count));
  if (cvGetAllPoses(records.data(), count) != count) return "cvGetAllPoses did not hand out every object";
  for (std::int32_t i = 0; i < count; ++i) {
    float pose[7];
    float velocity[6];
    if (cvGetObjPose(records[i].slot, pose) != 1 || cvGetObjVelocity(records[i].slot, velocity) != 1) {
      return "an object could not be read";
    }
    for (const std::string& fault :
         {hardening::ReadBackPoseFault(records[i].slot, pose, pose + 3),
          hardening::ReadBackPoseFault(records[i].slot, records[i].position, records[i].orientation)}) {
      if (!fault.empty()) return "step " + std::to_string(step) + ": " + fault;
    }
    if (!hardening::AllFinite(velocity, 6)) return "step " + std::to_string(step) + ": a velocity not finite";
  }
  return hardening::CheckWorld();
}

// Runs a case to its end and exits 0, or exits 1 after the first fault.
[[noreturn]] void RunCase(const BlowUpCase& c) {
  c.build();
  for (int step = 1; step <= c.steps; ++step) {
    if (c.beforeStep) c.beforeStep(step);
    cvSimulationStep(0);
    const std::string fault = ReadBackFault(step);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

class SolverContainment : public EngineFixture, public ::testing::WithParamInterface<BlowUpCase> {};

TEST_P(SolverContainment, EveryStepEndsWithEveryObjectSane) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const BlowUpCase& c = GetParam();
  EXPECT_EXIT(RunCase(c), ::testing::ExitedWithCode(0), c.saidOnStderr);
}

// A body put back where the step found it is at rest there and asleep, and
// it is said once however many bodies follow.
TEST_F(SolverContainment, ABodyPutBackIsAtRestWhereTheStepFoundItAndSaidOnce) {
  const std::string said = StderrOf([&] {
    StdoutOf([&] {
      cvInitPhysics();
      cvCreateObj(CV_SHAPE_BOX, 1, 2, 3, 0, 0, 1, 0, 1, 1, 1);
      cvCreateObj(CV_SHAPE_BOX, 10, 2, 3, 0, 0, 1, 0, 1, 1, 1);
      for (int i = 0; i < 4; ++i) cvSimulationStep(0);
      float before[2][7];
      for (int slot = 0; slot < 2; ++slot) {
        ASSERT_EQ(cvGetObjPose(slot, before[slot]), 1);
        dBodySetLinearVel(BodyIn(slot), kNaN, 0, 0);
      }
      cvSimulationStep(0);
      for (int slot = 0; slot < 2; ++slot) {
        float after[7];
        float velocity[6];
        ASSERT_EQ(cvGetObjPose(slot, after), 1);
        ASSERT_EQ(cvGetObjVelocity(slot, velocity), 1);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(after[k], before[slot][k]) << "slot " << slot << " value " << k;
        for (float v : velocity) EXPECT_EQ(v, 0.0f) << "slot " << slot;
        EXPECT_EQ(cvIsObjAsleep(slot), 1) << "slot " << slot;
      }
    });
  });
  EXPECT_EQ(said,
            "cvSimulationStep: the solver diverged in the object in slot 0 (its motion was no longer finite): it is "
            "put back where the step found it, at rest and out of the step, and the world goes on (said once per "
            "world)\n");
}

std::string CaseName(const ::testing::TestParamInfo<BlowUpCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(StiffScenes, SolverContainment, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace corvane::testing
