// Reading the world back: every one of 10000 objects at once
// (cvGetAllPoses), against the same values read straight from ODE in a
// plain loop, and against reading the objects one by one through the
// single-object calls.
#include <ode/ode.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "core/EngineState.h"

namespace bench {

namespace {

constexpr int kObjects = CV_OBJECT_CAPACITY;

// 10000 boxes, spheres and capsules on a grid above the ground, apart.
void FillTable() {
  cvInitPhysics();
  cvCreateGround();
  for (int i = 0; i < kObjects; ++i) {
    cvCreateObj(i % 3, float(i % 100) * 2.0f, float(i / 100) * 2.0f, 1.0f, 0, 0, 1, 0.1f * float(i % 7), 1.0f, 0.5f,
                0.5f);
  }
}

// The same records, read from ODE without the engine in between.
int ReadFromOde(std::vector<CvObjRecord>& records) {
  const auto& table = corvane::Engine().objects;
  int written = 0;
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr) continue;
    CvObjRecord& r = records[written++];
    r.slot = i;
    r.shape = dGeomGetClass(table.slots[i].geometry[0]);
    r.asleep = dBodyIsEnabled(body) ? 0 : 1;
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    const dReal* v = dBodyGetLinearVel(body);
    const dReal* w = dBodyGetAngularVel(body);
    for (int k = 0; k < 3; ++k) {
      r.position[k] = float(p[k]);
      r.linearVelocity[k] = float(v[k]);
      r.angularVelocity[k] = float(w[k]);
    }
    for (int k = 0; k < 4; ++k) r.orientation[k] = float(q[k]);
  }
  return written;
}

int ReadOneByOne(std::vector<CvObjRecord>& records) {
  int written = 0;
  for (int i = 0; i < kObjects; ++i) {
    CvObjRecord& r = records[written];
    float pose[7], velocity[6];
    if (!cvGetObjPose(i, pose) || !cvGetObjVelocity(i, velocity)) continue;
    r.slot = i;
    r.shape = cvGetObjShape(i);
    r.asleep = cvIsObjAsleep(i);
    std::copy(pose, pose + 3, r.position);
    std::copy(pose + 3, pose + 7, r.orientation);
    std::copy(velocity, velocity + 3, r.linearVelocity);
    std::copy(velocity + 3, velocity + 6, r.angularVelocity);
    ++written;
  }
  return written;
}

// The calling thread's processor time: on a shared machine, wall time
// mostly measures the other processes.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Median over the repetitions of the processor time of one read, in
// milliseconds.
template <typename Read>
double MillisecondsPerRead(const Options& options, Read read) {
  const int calls = options.quick ? 20 : 200;
  std::vector<double> each;
  for (int repetition = 0; repetition < options.repetitions; ++repetition) {
    const double start = ThreadSeconds();
    for (int call = 0; call < calls; ++call) {
      if (read() != kObjects) return -1;
    }
    each.push_back((ThreadSeconds() - start) * 1000.0 / calls);
  }
  return Median(each);
}

}  // namespace

void ReadBackSection(const Options& options, std::vector<Row>& rows) {
  Progress("read-back: filling the table with %d objects", kObjects);
  FillTable();
  std::vector<CvObjRecord> records(kObjects);
  const double atOnce = MillisecondsPerRead(options, [&] { return cvGetAllPoses(records.data(), kObjects); });
  const double fromOde = MillisecondsPerRead(options, [&] { return ReadFromOde(records); });
  const double oneByOne = MillisecondsPerRead(options, [&] { return ReadOneByOne(records); });
  if (atOnce < 0 || fromOde < 0 || oneByOne < 0) {
    rows.push_back({"read-back", "10000 poses", "-", "-", "-", "a read did not return every object"});
    return;
  }
  rows.push_back({"read-back", "all 10000 poses, one cvGetAllPoses", Format("%.3f ms", atOnce),
                  Format("%.3f ms", fromOde), Format("%.2f", atOnce / fromOde),
                  "processor time per read; baseline: the same records read straight from ODE"});
  rows.push_back({"read-back", "all 10000 poses, one by one", Format("%.3f ms", oneByOne), Format("%.3f ms", atOnce),
                  Format("%.2f", oneByOne / atOnce),
                  "cvGetObjPose, cvGetObjVelocity, cvGetObjShape, cvIsObjAsleep per object; baseline: "
                  "cvGetAllPoses"});
}

}  // namespace bench
