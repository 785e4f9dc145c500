// corvane_crowd_run [--at Z] SHAPE COUNT STEPS LATER [HEADROOM_MB]: one crowded spawn in a
// process of its own, so that its peak memory is its own. Spawns COUNT
// objects of SHAPE (box, sphere or capsule, the demo's sizes) all at one
// point above the ground (at height Z, 10.25 unless told) through the
// exports, makes STEPS steps and then LATER more, and writes one report line
// per step and a summary to standard output. With HEADROOM_MB the process's
// address space is limited, once the objects are spawned, to what it uses
// then plus that many megabytes.
//
//   step N contacts C clipped P
//   later N clipped P moving M lowest Z crowd C
//                      (every 100th later step: the pairs it left untested,
//                       the objects still in the step and faster than 0.05,
//                       the lowest point of any object, and whether the
//                       world is crowded: 0 no, 1 crowded, 2 thinning out)
//   peak-kb K          (the process's peak resident size after STEPS steps)
//   clear-after S      (the first later step that left no pair untested, or -1)
//   settled-after S    (the first later step from which on no more than one
//                       object in a hundred was still in the step and faster
//                       than 0.05, or -1: in a heap of thousands a box or two
//                       is now and then nudged awake by its neighbours)
//   last-clipped P     (the pairs the last step left untested)
//   spread D           (the largest distance of an object from the spawn point)
//   across W           (the largest horizontal distance of an object from it)
//   lowest Z           (the lowest point of any object's bounding box)
//   deepest Z          (the lowest such point after any of the later steps)
//   highest Z          (the highest point of any object's bounding box after
//                       any of the later steps)
//   peak-end-kb K      (the process's peak resident size after all steps)
//   settled-cpu-ms T   (the process's processor time, spawns included, at
//                       the end of step settled-after, or -1)
//   finite F           (1 when every position, orientation and velocity is finite)
//   done
//
// The engine's own traces are silenced; its lines on standard error pass.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CorvaneEngine.h"
#include "ProcessStatus.h"
#include "core/EngineState.h"

namespace {

int ShapeCode(const std::string& name) {
  if (name == "sphere") return CV_SHAPE_SPHERE;
  if (name == "capsule") return CV_SHAPE_CAPSULE;
  return CV_SHAPE_BOX;
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The processor time of the whole process so far (all its threads).
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
  const double micros = static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return seconds * 1e3 + micros * 1e-3;
}

double LowestPoint(const corvane::physics::ObjectTable& table) {
  double lowest = 1e30;
  for (int i = 0; i < table.fillCount; ++i) {
    dReal box[6];
    dGeomGetAABB(table.slots[i].geometry[0], box);
    lowest = std::min(lowest, double(box[4]));
  }
  return lowest;
}

double HighestPoint(const corvane::physics::ObjectTable& table) {
  double highest = -1e30;
  for (int i = 0; i < table.fillCount; ++i) {
    dReal box[6];
    dGeomGetAABB(table.slots[i].geometry[0], box);
    highest = std::max(highest, double(box[5]));
  }
  return highest;
}

bool AllFinite(const dReal* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  float height = 10.25f;
  if (argc > 2 && std::strcmp(argv[1], "--at") == 0) {
    height = std::strtof(argv[2], nullptr);
    argc -= 2;
    argv += 2;
  }
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s [--at Z] box|sphere|capsule COUNT STEPS LATER [HEADROOM_MB]\n", argv[0]);
    return 2;
  }
  const int shape = ShapeCode(argv[1]);
  const int count = std::atoi(argv[2]);
  const int steps = std::atoi(argv[3]);
  const int later = std::atoi(argv[4]);

  // The report goes to the real standard output; the engine's traces to nowhere.
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 2;

  constexpr float kX = 0.1f;
  constexpr float kY = 0.1f;
  const float z = height;
  cvInitPhysics();
  cvCreateGround();
  cvSetObjPos(kX, kY, z);
  cvSetObjRot(0.3f, 0.5f, 0.8f, 0.7f);
  // The demo's box; a sphere and a capsule of the same width.
  cvSetObjSize(shape == CV_SHAPE_BOX ? 0.8f : 0.2f, shape == CV_SHAPE_BOX ? 0.2f : 0.6f, 0.2f);
  for (int i = 0; i < count; ++i) {
    if (cvCreateObjEx(shape) < 0) return 3;
  }

  if (argc == 6) {
    const rlim_t limit =
        static_cast<rlim_t>(corvane::testing::ProcessStatusKib("VmSize") + std::atol(argv[5]) * 1024) * 1024;
    const rlimit space{limit, limit};
    if (setrlimit(RLIMIT_AS, &space) != 0) return 2;
  }

  const corvane::physics::PhysicsScene& scene = corvane::Engine().physics;
  for (int i = 1; i <= steps; ++i) {
    const int result = cvSimulationStep(0);
    std::fprintf(report, "step %d result %d contacts %d clipped %lld\n", i, result, scene.contactsThisStep,
                 static_cast<long long>(scene.clippedPairsThisStep));
    std::fflush(report);
  }
  std::fprintf(report, "peak-kb %ld\n", PeakKb());
  std::fflush(report);

  const corvane::physics::ObjectTable& table = corvane::Engine().objects;
  int clearAfter = -1;
  int settledAfter = -1;
  double settledCpuMs = -1.0;
  double deepest = LowestPoint(table);
  double highest = HighestPoint(table);
  for (int i = 1; i <= later; ++i) {
    cvSimulationStep(0);
    if (clearAfter < 0 && scene.clippedPairsThisStep == 0) clearAfter = i;
    int moving = 0;
    for (int k = 0; k < table.fillCount; ++k) {
      const dBodyID body = table.slots[k].body;
      const dReal* v = dBodyGetLinearVel(body);
      if (dBodyIsEnabled(body) && double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2] >= 0.05 * 0.05) {
        ++moving;
      }
    }
    const bool settled = moving * 100 <= table.fillCount;
    if (settled && settledAfter < 0) {
      settledAfter = i;
      settledCpuMs = ProcessCpuMs();
    }
    if (!settled) settledAfter = -1;
    const double lowest = LowestPoint(table);
    deepest = std::min(deepest, lowest);
    highest = std::max(highest, HighestPoint(table));
    if (i % 100 == 0) {
      std::fprintf(report, "later %d clipped %lld moving %d lowest %g crowd %d\n", i,
                   static_cast<long long>(scene.clippedPairsThisStep), moving, lowest,
                   static_cast<int>(scene.crowd.phase));
      std::fflush(report);
    }
  }
  double spread = 0.0;
  double across = 0.0;
  bool finite = true;
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    const dReal* p = dBodyGetPosition(body);
    finite = finite && AllFinite(p, 3) && AllFinite(dBodyGetQuaternion(body), 4) &&
             AllFinite(dBodyGetLinearVel(body), 3) && AllFinite(dBodyGetAngularVel(body), 3);
    const double dx = double(p[0]) - kX;
    const double dy = double(p[1]) - kY;
    const double dz = double(p[2]) - z;
    spread = std::max(spread, std::sqrt(dx * dx + dy * dy + dz * dz));
    across = std::max(across, std::sqrt(dx * dx + dy * dy));
  }
  std::fprintf(report,
               "clear-after %d\nsettled-after %d\nlast-clipped %lld\nspread %g\nacross %g\nlowest %g\ndeepest %g\n"
               "highest %g\npeak-end-kb %ld\nsettled-cpu-ms %.0f\nfinite %d\ndone\n",
               clearAfter, settledAfter, static_cast<long long>(scene.clippedPairsThisStep), spread, across,
               LowestPoint(table), deepest, highest, PeakKb(), settledAfter < 0 ? -1.0 : settledCpuMs, finite ? 1 : 0);
  std::fclose(report);
  return 0;
}
