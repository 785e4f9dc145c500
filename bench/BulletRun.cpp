// corvane_bench_bullet SCENE STEPS ITERATIONS [PILES]: one scene stepped by
// Bullet (Debian's libbullet-dev), the comparison side of the Bullet section
// (BulletComparison.cpp), in a process of its own. The scenes are those of
// the engine's side (ComparedScenes.h): the same boxes, sizes, masses
// (density 0.5), poses, velocities, gravity (0, 0, -1.5) and step (0.02).
// Bullet's settings: its discrete dynamics world with the dynamic AABB tree
// broad phase and the sequential-impulse solver, ITERATIONS solver
// iterations (its default is 10, the engine's world has 64), one fixed step
// of 0.02 a call (stepSimulation(0.02, 0)), friction 10 on every object and
// the ground (Bullet's largest combined friction: the engine's contacts have
// unlimited friction), restitution 0.1 (the engine's bounce), its own
// sleeping (deactivation) thresholds and times.
//
// Writes one line: "bullet STEP-MS..." (ComparedScenes.h), on standard output.
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "ComparedScenes.h"

namespace {

constexpr btScalar kFriction = 10;
constexpr btScalar kRestitution = btScalar(0.1);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SCENE STEPS ITERATIONS [PILES]\n", argv[0]);
    return 2;
  }
  const std::string scene = argv[1];
  const int steps = std::atoi(argv[2]);
  const int iterations = std::atoi(argv[3]);
  const std::string piles = argc > 4 ? argv[4] : ".";
  std::vector<bench::ComparedBox> boxes;
  const std::string error = bench::ComparedSceneBoxes(scene, piles, boxes);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, 0, btScalar(-1.5)));
  world.getSolverInfo().m_numIterations = iterations;

  btStaticPlaneShape groundShape(btVector3(0, 0, 1), 0);
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
  ground.setFriction(kFriction);
  ground.setRestitution(1);
  world.addRigidBody(&ground);

  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (const bench::ComparedBox& b : boxes) {
    shapes.push_back(std::make_unique<btBoxShape>(
        btVector3(btScalar(0.5 * b.sides[0]), btScalar(0.5 * b.sides[1]), btScalar(0.5 * b.sides[2]))));
    const btScalar mass = btScalar(bench::kComparedDensity * b.sides[0] * b.sides[1] * b.sides[2]);
    btVector3 inertia(0, 0, 0);
    shapes.back()->calculateLocalInertia(mass, inertia);
    const btTransform pose(btQuaternion(btScalar(b.quaternion[1]), btScalar(b.quaternion[2]), btScalar(b.quaternion[3]),
                                        btScalar(b.quaternion[0])),
                           btVector3(btScalar(b.position[0]), btScalar(b.position[1]), btScalar(b.position[2])));
    motions.push_back(std::make_unique<btDefaultMotionState>(pose));
    bodies.push_back(std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shapes.back().get(), inertia)));
    btRigidBody& body = *bodies.back();
    body.setFriction(kFriction);
    body.setRestitution(kRestitution);
    body.setLinearVelocity(btVector3(btScalar(b.linearVel[0]), btScalar(b.linearVel[1]), btScalar(b.linearVel[2])));
    body.setAngularVelocity(btVector3(btScalar(b.angularVel[0]), btScalar(b.angularVel[1]), btScalar(b.angularVel[2])));
    world.addRigidBody(&body);
    if (!b.enabled) body.setActivationState(ISLAND_SLEEPING);
  }

  std::vector<double> stepMs;
  for (int s = 0; s < steps; ++s) {
    const double start = 1e3 * bench::ThreadSeconds();
    world.stepSimulation(btScalar(0.02), 0);
    stepMs.push_back(1e3 * bench::ThreadSeconds() - start);
  }
  int awake = 0;
  double highest = 0;
  for (const auto& body : bodies) {
    awake += body->isActive() ? 1 : 0;
    btVector3 low, high;
    body->getAabb(low, high);
    highest = std::max(highest, double(high.z()));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s\n", bench::StepReport("bullet", stepMs, awake, -1, highest, usage.ru_maxrss).c_str());
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(&ground);
  return 0;
}
