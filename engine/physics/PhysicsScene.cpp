#include "physics/PhysicsScene.h"

#include <cstdio>
#include <cstdlib>

#include "core/Diagnostics.h"
#include "core/EngineState.h"
#include "physics/ObjectTable.h"

namespace corvane::physics {

namespace {

// Every contact joint gets this surface: bouncy, with unlimited friction.
dSurfaceParameters MakeContactSurface() {
  dSurfaceParameters surface{};
  surface.mode = dContactBounce | dContactSoftCFM;
  surface.mu = dInfinity;
  surface.mu2 = 0;
  surface.bounce = dReal(0.1f);
  surface.bounce_vel = dReal(0.1f);
  surface.soft_cfm = dReal(0.01f);
  return surface;
}
const dSurfaceParameters kContactSurface = MakeContactSurface();

}  // namespace

void ReleaseScene() {
  EngineState::PhysicsScene& scene = Engine().physics;
  if (scene.contactGroup != nullptr) dJointGroupDestroy(scene.contactGroup);
  if (scene.space != nullptr) dSpaceDestroy(scene.space);  // destroys its geometries
  if (scene.world != nullptr) dWorldDestroy(scene.world);  // destroys its bodies
  scene.world = nullptr;
  scene.space = nullptr;
  scene.contactGroup = nullptr;
  EmptyTable();
}

void FatalReport(int number, const char* /*message*/, va_list /*args*/) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "Corvane Engine Error!! %d", number);
  PlatformInUse().MessageBox(platform::kNone, "", caption, platform::MB_OK | platform::MB_ICONSTOP);
#ifdef _WIN32
  // What the C runtime's abort ends a Windows process with, without the
  // runtime's own "abnormal program termination" box after ours.
  std::_Exit(3);
#else
  std::abort();
#endif
}

void MessageReport(int number, const char* /*message*/, va_list /*args*/) {
  std::fflush(stderr);
  std::fflush(stdout);
  if (number != 0) {
    std::fprintf(stderr, "\n%s %d: ", "Corvane Engine Message", number);
  } else {
    std::fprintf(stderr, "\n%s: ", "Corvane Engine Message");
  }
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

void InstallReportHooks() {
  EngineState& state = Engine();
  if (state.physics.reportHooksInstalled) return;
  dSetDebugHandler(&FatalReport);
  dSetMessageHandler(&MessageReport);
  state.physics.reportHooksInstalled = true;
}

bool HasScene() {
  const EngineState::PhysicsScene& scene = Engine().physics;
  return scene.world != nullptr && scene.space != nullptr && scene.contactGroup != nullptr;
}

std::int32_t InitPhysics() {
  InstallReportHooks();
  EngineState& state = Engine();

  Trace("init engine...");
  dInitODE();
  Trace("ok\n");

  // The old world goes when a new one is made, and the object table starts
  // afresh with it: nothing could reach the old bodies any more.
  ReleaseScene();
  // Same call sequence, same world: the iterative solver's constraint order
  // comes from the library's random generator.
  dRandSetSeed(0);

  EngineState::PhysicsScene& scene = state.physics;
  scene.world = dWorldCreate();
  scene.space = dHashSpaceCreate(nullptr);
  scene.contactGroup = dJointGroupCreate(0);

  dWorldSetGravity(scene.world, 0, 0, dReal(-1.5f));
  dWorldSetCFM(scene.world, dReal(0.00001f));
  dWorldSetAutoDisableFlag(scene.world, 1);
  dWorldSetQuickStepNumIterations(scene.world, 64);
  dWorldSetAutoDisableAverageSamplesCount(scene.world, 10);
  dWorldSetContactMaxCorrectingVel(scene.world, dReal(0.1f));
  dWorldSetContactSurfaceLayer(scene.world, dReal(0.001f));
  return 1;
}

std::int32_t CreateGround() {
  InstallReportHooks();
  // Before the first world exists a plane would belong to no space, never
  // collide with anything and never be released: none is made.
  if (HasScene()) dCreatePlane(Engine().physics.space, 0, 0, 1, 0);
  return 1;
}

void NearPairCallback(void* /*data*/, dGeomID a, dGeomID b) {
  const EngineState::PhysicsScene& scene = Engine().physics;
  dBodyID bodyA = dGeomGetBody(a);
  dBodyID bodyB = dGeomGetBody(b);

  dContact contacts[kMaxContactsPerPair];
  for (dContact& contact : contacts) contact.surface = kContactSurface;

  const int count = dCollide(a, b, kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
  for (int i = 0; i < count; ++i) {
    dJointID joint = dJointCreateContact(scene.world, scene.contactGroup, &contacts[i]);
    dJointAttach(joint, bodyA, bodyB);
  }
}

std::int32_t SimulationStep(std::int32_t pause) {
  InstallReportHooks();
  if (!HasScene()) {
    Refuse("cvSimulationStep", "no physics world yet (call cvInitPhysics first); pause %d", pause);
    return 0;
  }
  const EngineState::PhysicsScene& scene = Engine().physics;
  dSpaceCollide(scene.space, nullptr, &NearPairCallback);
  if (pause == 0) {
    dWorldQuickStep(scene.world, kStepSize);
    StopEscapedBodies();
  }
  dJointGroupEmpty(scene.contactGroup);
  return 1;
}

void StopEscapedBodies() {
  const EngineState::ObjectTable& table = Engine().objects;
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr) continue;
    const dReal* position = dBodyGetPosition(body);
    bool escaped = false;
    dReal kept[3];
    for (int axis = 0; axis < 3; ++axis) {
      kept[axis] = position[axis];
      if (kept[axis] > kWorldLimit) {
        kept[axis] = kWorldLimit;
        escaped = true;
      } else if (kept[axis] < -kWorldLimit) {
        kept[axis] = -kWorldLimit;
        escaped = true;
      }
    }
    if (!escaped) continue;
    dBodySetPosition(body, kept[0], kept[1], kept[2]);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
    dBodyDisable(body);
  }
}

}  // namespace corvane::physics
