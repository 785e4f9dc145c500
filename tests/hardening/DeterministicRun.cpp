// The same call sequence in a fresh process must give the same poses, bit
// for bit: a pile of mixed shapes (contacts in every step, whose solver
// order comes from the physics library's random sequence) pushed about by
// forces, 500 steps. The run is made twice in this process, the second time
// in the new world of a second cvInitPhysics, which starts the random
// sequence afresh. Prints a line "run N", then every object's position and
// rotation as hex floats, one object a line; the test compares the output
// of two processes, and the two runs of one.
//
// The exports have no getters: the poses are read from the engine's state,
// which this program links as the unit tests do.
#include <ode/ode.h>

#include <cstdio>

#include "CorvaneEngine.h"
#include "core/EngineState.h"

namespace {

constexpr int kObjects = 60;
constexpr int kSteps = 500;

void RunOnce(int run) {
  cvInitPhysics();
  cvCreateGround();
  for (int i = 0; i < kObjects; ++i) {
    const float x = 0.3f * static_cast<float>(i % 4);
    const float y = 0.25f * static_cast<float>((i / 4) % 3);
    const float z = 0.6f + 0.55f * static_cast<float>(i / 12);
    cvCreateObj(i % 3, x, y, z, 0.3f, 0.5f, 1.0f, 0.37f * static_cast<float>(i), 0.5f, 0.4f, 0.3f);
  }
  for (int step = 0; step < kSteps; ++step) {
    if (step % 25 == 0) cvAddForce(step % kObjects, 3.0f, -2.0f, 6.0f);
    cvSimulationStep(0);
  }
  std::fprintf(stderr, "run %d\n", run);
  for (int i = 0; i < kObjects; ++i) {
    const dBodyID body = corvane::Engine().objects.slots[i].body;
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    std::fprintf(stderr, "%d %a %a %a %a %a %a %a\n", i, p[0], p[1], p[2], q[0], q[1], q[2], q[3]);
  }
}

}  // namespace

int main() {
  // The engine's traces go to standard output; the poses to standard error.
  RunOnce(1);
  RunOnce(2);
  return 0;
}
