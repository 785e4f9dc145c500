// The extensions that read the world back: object count and shapes, one
// object's pose, velocities and sleep, every object at once into a caller's
// records, and the camera's up vector; poses checked against the motion the
// physics must give, and every bad argument refused without a write.
#include <ode/ode.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "window/FrameCycle.h"

namespace corvane::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The engine's gravity along z and its step.
constexpr double kGravity = 1.5;
constexpr double kStep = 0.02;
// How closely a position that many steps have summed up follows the sum in
// double precision: single-precision worlds (the Windows builds) round each
// step to a float.
constexpr double kSummed = sizeof(dReal) == sizeof(float) ? 1e-3 : 1e-4;

class ReadBack : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StdoutOf([] { cvInitPhysics(); });
  }
  // Runs calls with their trace swallowed.
  template <typename Body>
  void Quietly(Body body) {
    StdoutOf(body);
  }
  static std::vector<float> Pose(int slot) {
    std::vector<float> pose(7, kNaN);
    EXPECT_EQ(cvGetObjPose(slot, pose.data()), 1) << slot;
    return pose;
  }
  static std::vector<float> Velocity(int slot) {
    std::vector<float> velocity(6, kNaN);
    EXPECT_EQ(cvGetObjVelocity(slot, velocity.data()), 1) << slot;
    return velocity;
  }
};

TEST_F(ReadBack, CountShapeAndSleepFollowTheTable) {
  EXPECT_EQ(cvGetObjCount(), 0);
  EXPECT_EQ(cvGetObjShape(0), CV_NO_OBJECT);
  EXPECT_EQ(cvIsObjAsleep(0), CV_NO_OBJECT);
  Quietly([] {
    cvCreateGround();
    cvCreateObj(CV_SHAPE_BOX, 0, 0, 0.5f, 0, 0, 1, 0, 1, 1, 1);
    cvCreateObj(CV_SHAPE_SPHERE, 3, 0, 0.5f, 0, 0, 1, 0, 1, 0, 0);
    cvCreateObj(CV_SHAPE_CAPSULE, -3, 0, 0.5f, 1, 0, 0, 1.5708f, 1, 1, 0);
  });
  EXPECT_EQ(cvGetObjCount(), 3);
  EXPECT_EQ(cvGetObjShape(0), CV_SHAPE_BOX);
  EXPECT_EQ(cvGetObjShape(1), CV_SHAPE_SPHERE);
  EXPECT_EQ(cvGetObjShape(2), CV_SHAPE_CAPSULE);
  EXPECT_EQ(cvGetObjShape(3), CV_NO_OBJECT);
  EXPECT_EQ(cvGetObjShape(9999), CV_NO_OBJECT);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(cvIsObjAsleep(slot), 0) << "a new object is awake";

  // Resting on the ground, the world puts the box to sleep; a push wakes it.
  Quietly([] {
    for (int i = 0; i < 300; ++i) cvSimulationStep(0);
  });
  EXPECT_EQ(cvIsObjAsleep(0), 1);
  EXPECT_EQ(cvIsObjAsleep(0), dBodyIsEnabled(Engine().objects.slots[0].body) ? 0 : 1);
  Quietly([] { cvAddForce(0, 0, 0, 5); });
  EXPECT_EQ(cvIsObjAsleep(0), 0);

  // A new world empties the table.
  Quietly([] { cvInitPhysics(); });
  EXPECT_EQ(cvGetObjCount(), 0);
  EXPECT_EQ(cvGetObjShape(1), CV_NO_OBJECT);
}

// A body falling freely: the world's integrator gives, after n steps of dt,
// v = -g n dt and z = z0 - g dt^2 n (n + 1) / 2, which is the closed form
// z0 - g t^2 / 2 at t = n dt plus the integrator's g t dt / 2.
TEST_F(ReadBack, ADroppedSphereFallsAsGravitySaysUntilItTouches) {
  const float z0 = 10.0f;
  const float radius = 0.5f;
  int slot = -1;
  Quietly([&] {
    cvCreateGround();
    slot = cvCreateObj(CV_SHAPE_SPHERE, 1.0f, -2.0f, z0, 0, 0, 1, 0, 2 * radius, 0, 0);
  });
  ASSERT_EQ(slot, 0);
  const std::vector<float> start = Pose(slot);
  EXPECT_EQ(start, (std::vector<float>{1.0f, -2.0f, z0, 1, 0, 0, 0}));
  int steps = 0;
  for (;;) {
    const double t = (steps + 1) * kStep;
    const double closedForm = z0 - kGravity * t * t / 2;
    if (closedForm - radius < 0.05) break;  // contact is near: stop comparing
    Quietly([] { cvSimulationStep(0); });
    ++steps;
    const std::vector<float> pose = Pose(slot);
    const std::vector<float> velocity = Velocity(slot);
    const double integrated = z0 - kGravity * kStep * kStep * steps * (steps + 1) / 2;
    EXPECT_NEAR(pose[2], integrated, kSummed) << "step " << steps;
    EXPECT_NEAR(pose[2], closedForm, kGravity * t * kStep / 2 + kSummed) << "step " << steps;
    EXPECT_EQ(pose[0], 1.0f);
    EXPECT_EQ(pose[1], -2.0f);
    EXPECT_NEAR(velocity[2], -kGravity * t, 1e-5) << "step " << steps;
    EXPECT_EQ(velocity[0], 0.0f);
    EXPECT_EQ(velocity[3], 0.0f);
  }
  EXPECT_GT(steps, 150);
  // Then it lands and comes to rest on the ground.
  Quietly([] {
    for (int i = 0; i < 400; ++i) cvSimulationStep(0);
  });
  EXPECT_NEAR(Pose(slot)[2], radius, 0.01);
}

// A box pushed each step by F in a world without gravity's partner, the
// ground: along x it moves as F/m says, v = a n dt, x = a dt^2 n (n + 1) / 2.
TEST_F(ReadBack, APushedBoxMovesAsForceOverMassSays) {
  const float density = 0.5f;
  const float side = 2.0f;  // mass = density * side^3 = 4
  const double mass = density * side * side * side;
  const float force = 6.0f;
  Quietly([&] {
    cvSetDensity(density);
    cvCreateObj(CV_SHAPE_BOX, 0, 0, 50, 0, 0, 1, 0, side, side, side);
  });
  const double a = force / mass;
  for (int n = 1; n <= 60; ++n) {
    Quietly([&] {
      cvAddForce(0, force, 0, 0);
      cvSimulationStep(0);
    });
    const std::vector<float> pose = Pose(0);
    const std::vector<float> velocity = Velocity(0);
    EXPECT_NEAR(velocity[0], a * n * kStep, 1e-5) << n;
    EXPECT_NEAR(pose[0], a * kStep * kStep * n * (n + 1) / 2, kSummed / 10) << n;
    EXPECT_NEAR(pose[1], 0.0, 1e-6);
  }
  // No torque: the orientation stays the identity quaternion.
  const std::vector<float> pose = Pose(0);
  EXPECT_NEAR(pose[3], 1.0, 1e-6);
  EXPECT_NEAR(pose[4] * pose[4] + pose[5] * pose[5] + pose[6] * pose[6], 0.0, 1e-9);
}

TEST_F(ReadBack, OrientationIsTheSpawnRotationAsAUnitQuaternion) {
  const float angle = 0.75f;
  Quietly([&] { cvCreateObj(CV_SHAPE_BOX, 0, 0, 5, 0, 0, 2, angle, 1, 0.5f, 0.25f); });
  const std::vector<float> pose = Pose(0);
  EXPECT_NEAR(pose[3], std::cos(angle / 2), 1e-6);
  EXPECT_NEAR(pose[4], 0.0, 1e-6);
  EXPECT_NEAR(pose[5], 0.0, 1e-6);
  EXPECT_NEAR(pose[6], std::sin(angle / 2), 1e-6);
}

TEST_F(ReadBack, AllRecordsAtOnceEqualTheSingleReads) {
  Quietly([] {
    cvCreateGround();
    for (int i = 0; i < 30; ++i) {
      cvCreateObj(i % 3, float(i % 5) * 2, float(i / 5) * 2, 1.0f + float(i % 4), 1, 1, 0, float(i) * 0.1f, 1, 0.5f,
                  0.5f);
    }
    cvAddForce(4, 3, 0, 0);
    for (int i = 0; i < 40; ++i) cvSimulationStep(0);
  });
  std::vector<CvObjRecord> records(40);
  std::memset(records.data(), 0xAB, records.size() * sizeof(CvObjRecord));
  ASSERT_EQ(cvGetAllPoses(records.data(), 40), 30);
  for (int i = 0; i < 30; ++i) {
    const CvObjRecord& r = records[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.slot, i);
    EXPECT_EQ(r.shape, cvGetObjShape(i));
    EXPECT_EQ(r.asleep, cvIsObjAsleep(i));
    const std::vector<float> pose = Pose(i);
    const std::vector<float> velocity = Velocity(i);
    EXPECT_EQ(std::memcmp(r.position, pose.data(), 3 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(r.orientation, pose.data() + 3, 4 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(r.linearVelocity, velocity.data(), 3 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(r.angularVelocity, velocity.data() + 3, 3 * sizeof(float)), 0);
  }
  // Nothing past the records written.
  const CvObjRecord& past = records[30];
  unsigned char untouched[sizeof(CvObjRecord)];
  std::memset(untouched, 0xAB, sizeof untouched);
  EXPECT_EQ(std::memcmp(&past, untouched, sizeof untouched), 0);
  // Exactly enough room is enough.
  EXPECT_EQ(cvGetAllPoses(records.data(), 30), 30);
}

TEST_F(ReadBack, RecordsFollowRecyclingBySlot) {
  Quietly([] {
    for (int i = 0; i < CV_OBJECT_CAPACITY + 2; ++i)
      cvCreateObj(CV_SHAPE_SPHERE, float(i % 100), 0, 5, 0, 0, 1, 0, 1, 0, 0);
  });
  EXPECT_EQ(cvGetObjCount(), CV_OBJECT_CAPACITY);
  std::vector<CvObjRecord> records(CV_OBJECT_CAPACITY);
  ASSERT_EQ(cvGetAllPoses(records.data(), CV_OBJECT_CAPACITY), CV_OBJECT_CAPACITY);
  // Slots 0 and 1 hold the two newest objects, spawned at x = 0 and 1.
  EXPECT_EQ(records[0].slot, 0);
  EXPECT_EQ(records[1].position[0], 1.0f);
  EXPECT_EQ(records[9999].slot, 9999);
  EXPECT_EQ(records[9999].position[0], 99.0f);
}

struct BadCall {
  const char* exportName;
  std::function<int()> call;
  int refusedResult;
};

TEST_F(ReadBack, EveryBadArgumentIsRefusedWithOneLineAndNoWrite) {
  Quietly([] {
    cvCreateObj(CV_SHAPE_BOX, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1);
    cvCreateObj(CV_SHAPE_BOX, 2, 0, 5, 0, 0, 1, 0, 1, 1, 1);
  });
  static float out[8];
  static CvObjRecord records[2];
  const BadCall cases[] = {
      {"cvGetObjShape", [] { return cvGetObjShape(-1); }, CV_REFUSED_QUERY},
      {"cvGetObjShape", [] { return cvGetObjShape(CV_OBJECT_CAPACITY); }, CV_REFUSED_QUERY},
      {"cvGetObjShape", [] { return cvGetObjShape(INT_MIN); }, CV_REFUSED_QUERY},
      {"cvIsObjAsleep", [] { return cvIsObjAsleep(INT_MAX); }, CV_REFUSED_QUERY},
      {"cvIsObjAsleep", [] { return cvIsObjAsleep(-5); }, CV_REFUSED_QUERY},
      {"cvGetObjPose", [] { return cvGetObjPose(0, nullptr); }, 0},
      {"cvGetObjPose", [] { return cvGetObjPose(-1, out); }, 0},
      {"cvGetObjPose", [] { return cvGetObjPose(CV_OBJECT_CAPACITY, out); }, 0},
      {"cvGetObjPose", [] { return cvGetObjPose(2, out); }, 0},  // an empty slot
      {"cvGetObjVelocity", [] { return cvGetObjVelocity(1, nullptr); }, 0},
      {"cvGetObjVelocity", [] { return cvGetObjVelocity(INT_MIN, out); }, 0},
      {"cvGetObjVelocity", [] { return cvGetObjVelocity(9999, out); }, 0},
      {"cvGetAllPoses", [] { return cvGetAllPoses(nullptr, 100); }, -1},
      {"cvGetAllPoses", [] { return cvGetAllPoses(records, 1); }, -1},
      {"cvGetAllPoses", [] { return cvGetAllPoses(records, 0); }, -1},
      {"cvGetAllPoses", [] { return cvGetAllPoses(records, -7); }, -1},
      {"cvSetCameraUp", [] { return cvSetCameraUp(0, 0, 0); }, 0},
      {"cvSetCameraUp", [] { return cvSetCameraUp(kNaN, 1, 0); }, 0},
      {"cvSetCameraUp", [] { return cvSetCameraUp(0, kInf, 0); }, 0},
      {"cvReadFrame", [] { return cvReadFrame(reinterpret_cast<uint8_t*>(out), 32); }, 0},  // no window
      {"cvSaveFrame", [] { return cvSaveFrame(nullptr); }, 0},
      {"cvSaveFrame", [] { return cvSaveFrame(""); }, 0},
      {"cvSaveFrame", [] { return cvSaveFrame("frame.png"); }, 0},  // no window
  };
  const Camera camera = Engine().frame.camera;
  for (const BadCall& c : cases) {
    SCOPED_TRACE(c.exportName);
    std::memset(out, 0x5A, sizeof out);
    std::memset(records, 0x5A, sizeof records);
    int result = 12345;
    const std::string err = StderrOf([&] { result = c.call(); });
    EXPECT_EQ(result, c.refusedResult);
    EXPECT_EQ(err.rfind(std::string(c.exportName) + ": refused: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    for (unsigned char byte : std::string(reinterpret_cast<const char*>(out), sizeof out)) EXPECT_EQ(byte, 0x5A);
    for (unsigned char byte : std::string(reinterpret_cast<const char*>(records), sizeof records))
      EXPECT_EQ(byte, 0x5A);
  }
  EXPECT_EQ(std::memcmp(&camera, &Engine().frame.camera, sizeof camera), 0) << "a refused up vector changed the camera";
  EXPECT_EQ(cvGetObjCount(), 2);
}

TEST_F(ReadBack, QueriesWriteNothingToStandardOutput) {
  Quietly([] { cvCreateObj(CV_SHAPE_BOX, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1); });
  float out[7];
  CvObjRecord record;
  const std::string written = StdoutOf([&] {
    cvGetObjCount();
    cvGetObjShape(0);
    cvGetObjPose(0, out);
    cvGetObjVelocity(0, out);
    cvIsObjAsleep(0);
    cvGetAllPoses(&record, 1);
    cvGetFrameWidth();
    cvGetFrameHeight();
    cvSetCameraUp(0, 0, 1);
  });
  EXPECT_EQ(written, "");
}

TEST_F(ReadBack, TheUpVectorReachesTheViewAndStartsAsMinusY) {
  EXPECT_EQ(window::ViewOf(Engine().frame.camera).up, (std::array<double, 3>{0, -1, 0}));
  EXPECT_EQ(cvSetCameraUp(0, 0, 2), 1);
  Camera camera = Engine().frame.camera;
  camera.eye = Vec3{0, 6, 2};
  EXPECT_EQ(window::ViewOf(camera).up, (std::array<double, 3>{0, 0, 2}));
  // A view along the new up vector falls back to -y; one along y is fine now.
  camera.eye = Vec3{0, 0, 10};
  EXPECT_EQ(window::ViewOf(camera).up, (std::array<double, 3>{0, -1, 0}));
  camera.eye = Vec3{0, 10, 0};
  EXPECT_EQ(window::ViewOf(camera).up, (std::array<double, 3>{0, 0, 2}));
  // InitCorvaneEngine sets the camera back, up vector included.
  StderrOf([] { cvInitPhysics(); });
  StderrOf([] { InitCorvaneEngine(); });
  EXPECT_EQ(window::ViewOf(Engine().frame.camera).up, (std::array<double, 3>{0, -1, 0}));
}

TEST_F(ReadBack, ASetUpVectorAlongTheViewIsNamedOnce) {
  cvSetCameraPos(0, 0, 10);
  cvSetCameraLookAt(0, 0, 0);
  const std::string err = StderrOf([] { cvSetCameraUp(0, 0, 1); });
  EXPECT_EQ(err,
            "cvSetCameraUp: the view from (0, 0, 10) to (0, 0, 0) runs along the up vector (0, 0, 1), which gives no "
            "view; drawing it with (0, -1, 0) as up instead\n");
  EXPECT_EQ(StderrOf([] { cvSetCameraUp(0, 0, 1); }), "");
}

TEST_F(ReadBack, EachRefusalIsKeptWithItsLine) {
  const int before = cvGetRefusalCount();
  std::string err = StderrOf([] { EXPECT_EQ(cvGetObjShape(12345), CV_REFUSED_QUERY); });
  EXPECT_EQ(cvGetRefusalCount(), before + 1);
  char line[256];
  const int length = cvGetLastRefusal(line, sizeof line);
  EXPECT_EQ(std::string(line) + "\n", err);
  EXPECT_EQ(length, int(std::strlen(line)));
  // Cut to the room given, always ended; nothing written without room.
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(cvGetLastRefusal(small, 5), length);
  EXPECT_EQ(std::string(small), "cvGe");
  EXPECT_EQ(small[5], 'x');
  EXPECT_EQ(cvGetLastRefusal(nullptr, 100), length);
  small[0] = 'x';
  EXPECT_EQ(cvGetLastRefusal(small, 0), length);
  EXPECT_EQ(small[0], 'x');
  // Accepted calls, and lines that are not refusals, leave both alone.
  err = StderrOf([&] {
    StdoutOf([] {
      cvCreateObj(CV_SHAPE_BOX, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1);
      cvAddForce(7, 1, 0, 0);  // an empty slot: said, not refused
    });
  });
  EXPECT_NE(err, "");
  EXPECT_EQ(cvGetRefusalCount(), before + 1);
  cvGetLastRefusal(small, sizeof small);
  EXPECT_EQ(std::string(small), "cvGetOb");
}

}  // namespace
}  // namespace corvane::testing
