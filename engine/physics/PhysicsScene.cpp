#include "physics/PhysicsScene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Diagnostics.h"
#include "core/EngineState.h"  // OutOfMemory only: the allocator's calls come with no state
#include "physics/CrowdPolicy.h"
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

// ODE's allocator: the C library's, but an allocation that fails ends the
// process with one line saying so, where ODE would go on with a null
// pointer and crash somewhere inside itself.
[[noreturn]] void OutOfMemory(dsizeint size) {
  // Called by the physics library's allocation, which passes no state: the
  // export in progress is read from the one instance.
  EndProcess(Engine().physics.callingExport, "out of memory: the physics library could not get %.0f bytes",
             static_cast<double>(size));
}
void* OdeAlloc(dsizeint size) {
  void* block = std::malloc(size);
  if (block == nullptr && size != 0) OutOfMemory(size);
  return block;
}
void* OdeRealloc(void* block, dsizeint /*oldSize*/, dsizeint newSize) {
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr && newSize != 0) OutOfMemory(newSize);
  return moved;
}
void OdeFree(void* block, dsizeint /*size*/) { std::free(block); }

// The world step's working memory comes from here rather than from the
// allocator above: when it cannot be had, the step reports failure and the
// engine says so, and the process goes on.
void* StepAlloc(dsizeint size) { return std::malloc(size); }
void* StepShrink(void* block, dsizeint /*size*/, dsizeint smallerSize) {
  void* moved = std::realloc(block, smallerSize);
  return moved != nullptr ? moved : block;
}
void StepFree(void* block, dsizeint /*size*/) { std::free(block); }

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsGroundPair(dGeomID a, dGeomID b) { return dGeomGetClass(a) == dPlaneClass || dGeomGetClass(b) == dPlaneClass; }

// One line, at most once a second, for a step that reached the budget or
// shared out a crowd's pairs.
void NoteClippedStep(PhysicsScene& scene) {
  const std::int64_t now = MonotonicNs();
  if (scene.lastClipNoteNs >= 0 && now - scene.lastClipNoteNs < 1000000000) return;
  scene.lastClipNoteNs = now;
  if (scene.contactsThisStep >= scene.contactBudget) {
    Misuse("cvSimulationStep",
           "contact budget of %d joints reached: %lld overlapping pairs were not tested in this step (objects "
           "spawned on top of each other?)",
           scene.contactBudget, static_cast<long long>(scene.clippedPairsThisStep));
  } else {
    Misuse("cvSimulationStep",
           "objects crowded on top of each other: %lld of their %lld overlapping pairs were not tested in this step; "
           "each object gets a share of its pairs until they are pushed apart",
           static_cast<long long>(scene.clippedPairsThisStep), static_cast<long long>(scene.crowd.pairsThisStep));
  }
}

}  // namespace

const dWorldStepMemoryFunctionsInfo kStepMemory{sizeof(dWorldStepMemoryFunctionsInfo), &StepAlloc, &StepShrink,
                                                &StepFree};

void ReleaseScene(PhysicsScene& scene, ObjectTable& table) {
  if (scene.contactGroup != nullptr) dJointGroupDestroy(scene.contactGroup);
  if (scene.space != nullptr) dSpaceDestroy(scene.space);  // destroys its geometries
  if (scene.world != nullptr) dWorldDestroy(scene.world);  // destroys its bodies
  scene.world = nullptr;
  scene.space = nullptr;
  scene.contactGroup = nullptr;
  scene.groundPlanes = 0;
  scene.runawayNoted = false;
  scene.forcesPending = false;
  ResetCrowd(scene);
  EmptyTable(table);
}

void FatalReport(int number, const char* message, va_list args) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "Corvane Engine Error!! %d", number);
  // The library's own words: which check failed, and where.
  char text[512] = "";
  if (message != nullptr) std::vsnprintf(text, sizeof text, message, args);
  std::fflush(stdout);
  PlatformInUse().MessageBox(platform::kNone, text, caption, platform::MB_OK | platform::MB_ICONSTOP);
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

void InstallReportHooks(PhysicsScene& scene, const char* exportName) {
  scene.callingExport = exportName;
  if (scene.reportHooksInstalled) return;
  dSetDebugHandler(&FatalReport);
  dSetMessageHandler(&MessageReport);
  // A host that has given ODE an allocator of its own keeps it.
  if (dGetAllocHandler() == nullptr && dGetReallocHandler() == nullptr && dGetFreeHandler() == nullptr) {
    dSetAllocHandler(&OdeAlloc);
    dSetReallocHandler(&OdeRealloc);
    dSetFreeHandler(&OdeFree);
  }
  scene.reportHooksInstalled = true;
}

bool HasScene(const PhysicsScene& scene) {
  return scene.world != nullptr && scene.space != nullptr && scene.contactGroup != nullptr;
}

std::int32_t InitPhysics(PhysicsScene& scene, ObjectTable& table) {
  InstallReportHooks(scene, "cvInitPhysics");

  Trace("init engine...");
  dInitODE();
  Trace("ok\n");

  // The old world goes when a new one is made, and the object table starts
  // afresh with it: nothing could reach the old bodies any more.
  ReleaseScene(scene, table);
  // Same call sequence, same world: the iterative solver's constraint order
  // comes from the library's random generator.
  dRandSetSeed(0);

  scene.world = dWorldCreate();
  scene.space = dHashSpaceCreate(nullptr);
  scene.contactGroup = dJointGroupCreate(0);
  dWorldSetStepMemoryManager(scene.world, &kStepMemory);

  dWorldSetGravity(scene.world, 0, 0, dReal(-1.5f));
  dWorldSetCFM(scene.world, dReal(0.00001f));
  dWorldSetAutoDisableFlag(scene.world, 1);
  dWorldSetQuickStepNumIterations(scene.world, 64);
  dWorldSetAutoDisableAverageSamplesCount(scene.world, 10);
  dWorldSetContactMaxCorrectingVel(scene.world, dReal(kContactMaxCorrectingVel));
  dWorldSetContactSurfaceLayer(scene.world, dReal(0.001f));
  // Every body the world makes is turned in a step at no more than this
  // spin. A spin past about 2e21 turns a unit quaternion in one step into
  // one whose squared length overflows single precision, and normalising
  // that gives (0, 0, 0, 0), which the next step cannot normalise at all.
  // The library scales a faster spin down to the cap (one whose own square
  // overflows, past about 2e19, it takes away). The cap is above kMaxSpin,
  // so a body that reaches it is still stopped after the step; no ordinary
  // body comes near it, and below it the step is the same to the bit.
  dWorldSetMaxAngularSpeed(scene.world, dReal(kMaxStepSpin));
  return 1;
}

std::int32_t CreateGround(PhysicsScene& scene) {
  InstallReportHooks(scene, "cvCreateGround");
  // Before the first world exists a plane would belong to no space, never
  // collide with anything and never be released: none is made.
  if (!HasScene(scene)) {
    Misuse("cvCreateGround",
           "called before cvInitPhysics: there is no world, no ground is made; call cvInitPhysics "
           "first");
    return 1;
  }
  if (scene.groundPlanes >= kMaxGroundPlanes) {
    Refuse("cvCreateGround",
           "the world has %d ground planes, the most it takes: a further plane at z = 0 would add nothing but a "
           "test against every object in every step",
           scene.groundPlanes);
    return 0;
  }
  dCreatePlane(scene.space, 0, 0, 1, 0);
  scene.groundPlanes += 1;
  return 1;
}

void NearPairCallback(void* data, dGeomID a, dGeomID b) {
  PhysicsScene& scene = *static_cast<PhysicsScene*>(data);
  dBodyID bodyA = dGeomGetBody(a);
  dBodyID bodyB = dGeomGetBody(b);
  const bool ground = IsGroundPair(a, b);
  const bool objects = !ground && bodyA != nullptr && bodyB != nullptr;
  // Pairs of objects are counted, and shared out while crowded.
  const int points = objects ? AdmitObjectPair(scene, bodyA, bodyB) : kMaxContactsPerPair;
  int room = scene.contactBudget - scene.contactsThisStep;
  // The ground holds whatever the budget: the space hands over the pairs
  // with a plane last, after every pair of objects, so a crowd that spends
  // the budget would otherwise fall through it. They are few (at most the
  // pair's points for each object and plane).
  if (room < kMaxContactsPerPair && ground) room = kMaxContactsPerPair;
  if (room <= 0 || points == 0) {
    scene.clippedPairsThisStep += 1;
    return;
  }

  dContact contacts[kMaxContactsPerPair];
  for (dContact& contact : contacts) contact.surface = kContactSurface;

  // Every point of the pair is asked for and the ones kept are chosen
  // here: asked for fewer, the library chooses them itself, and for some
  // overlaps of boxes its choice ends the process.
  const int wanted = room < points ? room : points;
  int count = dCollide(a, b, kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
  if (objects) {
    count = KeepObjectContacts(scene, bodyA, bodyB, contacts, count, wanted);
  } else if (count > wanted) {
    count = wanted;
  }
  for (int i = 0; i < count; ++i) {
    dJointID joint = dJointCreateContact(scene.world, scene.contactGroup, &contacts[i]);
    dJointAttach(joint, bodyA, bodyB);
  }
  scene.contactsThisStep += count;
}

std::int32_t SimulationStep(PhysicsScene& scene, const ObjectTable& table, std::int32_t pause) {
  InstallReportHooks(scene, "cvSimulationStep");
  if (!HasScene(scene)) {
    Refuse("cvSimulationStep", "no physics world yet (call cvInitPhysics first); pause %d", pause);
    return 0;
  }
  scene.contactsThisStep = 0;
  scene.clippedPairsThisStep = 0;
  BeginCrowdPass(scene, table.fillCount);
  dSpaceCollide(scene.space, &scene, &NearPairCallback);
  EndCrowdPass(scene);
  if (scene.clippedPairsThisStep > 0) NoteClippedStep(scene);
  std::int32_t result = 1;
  if (pause == 0) {
    if (scene.forcesPending) LimitPendingForces(scene, table);
    scene.forcesPending = false;
    KeepPosesBeforeStep(scene, table);
    if (dWorldQuickStep(scene.world, kStepSize) == 0) {
      Misuse("cvSimulationStep",
             "not enough memory for the solver (%d contact joints); the world did not advance in this step",
             scene.contactsThisStep);
      result = 0;
    }
    StopRunawayBodies(scene, table);
    BoundCrowdSpeeds(scene, table);
  }
  dJointGroupEmpty(scene.contactGroup);
  return result;
}

namespace {

double SquaredLength(const dReal* v) {
  return double(v[0]) * double(v[0]) + double(v[1]) * double(v[1]) + double(v[2]) * double(v[2]);
}
double Length(const dReal* v) { return std::sqrt(SquaredLength(v)); }

double MassOf(dBodyID body) {
  dMass mass;
  dBodyGetMass(body, &mass);
  return double(mass.mass);
}

// Says once per world why a body was taken out of the step.
void NoteStoppedBody(PhysicsScene& scene, int slot, const char* why, double value) {
  if (scene.runawayNoted) return;
  scene.runawayNoted = true;
  Misuse("cvSimulationStep",
         "the object in slot %d %s %g: it is stopped there, at rest and out of the step, and the world goes on "
         "(said once per world)",
         slot, why, value);
}

// Whether a step left the body finite, with a unit rotation (the library's
// normalisation leaves a squared length of 1 to within a few
// single-precision steps). A rotation the library cannot normalise ends
// the process inside the step; what can reach here is a speed that is not
// finite beside a finite spin (the position follows it), or a rotation
// normalised to (0, 0, 0, 0) from an overflowed squared length, and a body
// asleep in such a state (the step's idle test takes NaN for rest).
bool SteppedSanely(dBodyID body) {
  const dReal* position = dBodyGetPosition(body);
  const dReal* rotation = dBodyGetQuaternion(body);
  const dReal* velocity = dBodyGetLinearVel(body);
  const dReal* spin = dBodyGetAngularVel(body);
  double norm = 0;
  for (int part = 0; part < 4; ++part) {
    if (!std::isfinite(rotation[part])) return false;
    norm += double(rotation[part]) * double(rotation[part]);
  }
  if (!(std::fabs(norm - 1.0) <= 1e-3)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(position[axis]) || !std::isfinite(velocity[axis]) || !std::isfinite(spin[axis])) return false;
  }
  return true;
}

// A body the step could not carry (the solver diverged in it): put back at
// the pose the step found it in, at rest and out of the step, said once per
// world with the stops above.
void PutBackUnstepped(PhysicsScene& scene, int slot, dBodyID body) {
  const dReal* kept = scene.poseBeforeStep[slot];
  dBodySetPosition(body, kept[0], kept[1], kept[2]);
  dBodySetQuaternion(body, kept + 3);
  dBodySetLinearVel(body, 0, 0, 0);
  dBodySetAngularVel(body, 0, 0, 0);
  dBodyDisable(body);
  if (scene.runawayNoted) return;
  scene.runawayNoted = true;
  Misuse("cvSimulationStep",
         "the solver diverged in the object in slot %d (its motion was no longer finite): it is put back where the "
         "step found it, at rest and out of the step, and the world goes on (said once per world)",
         slot);
}

}  // namespace

void LimitPendingForces(PhysicsScene& scene, const ObjectTable& table) {
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr || !dBodyIsEnabled(body)) continue;
    const dReal* force = dBodyGetForce(body);
    const double mass = MassOf(body);
    const double length = Length(force);
    if (length <= kMaxAcceleration * mass) continue;
    const double scale = kMaxAcceleration * mass / length;
    dBodySetForce(body, dReal(force[0] * scale), dReal(force[1] * scale), dReal(force[2] * scale));
    if (!scene.runawayNoted) {
      scene.runawayNoted = true;
      Misuse("cvSimulationStep",
             "the forces added to the object in slot %d would accelerate it at %g, beyond %g: they are scaled down "
             "to that for this step (said once per world)",
             i, length / mass, kMaxAcceleration);
    }
  }
}

void KeepPosesBeforeStep(PhysicsScene& scene, const ObjectTable& table) {
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr) continue;
    const dReal* position = dBodyGetPosition(body);
    const dReal* rotation = dBodyGetQuaternion(body);
    dReal* kept = scene.poseBeforeStep[i];
    for (int axis = 0; axis < 3; ++axis) kept[axis] = position[axis];
    for (int part = 0; part < 4; ++part) kept[3 + part] = rotation[part];
  }
}

void StopRunawayBodies(PhysicsScene& scene, const ObjectTable& table) {
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr) continue;
    // Asleep ones too: the step's idle test takes a NaN motion for rest.
    if (!SteppedSanely(body)) {
      PutBackUnstepped(scene, i, body);
      continue;
    }
    if (!dBodyIsEnabled(body)) continue;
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
    // Squared lengths against squared limits: no square root for the
    // bodies that stay within them, which is every body of an ordinary step.
    const double speedSquared = SquaredLength(dBodyGetLinearVel(body));
    const double spinSquared = SquaredLength(dBodyGetAngularVel(body));
    if (escaped) {
      NoteStoppedBody(scene, i, "went beyond the edge of the world at", double(kWorldLimit));
    } else if (!(speedSquared <= kMaxSpeed * kMaxSpeed)) {
      NoteStoppedBody(scene, i, "reached a speed of", std::sqrt(speedSquared));
    } else if (!(spinSquared <= kMaxSpin * kMaxSpin)) {
      NoteStoppedBody(scene, i, "reached a spin (radians a second) of", std::sqrt(spinSquared));
    } else {
      continue;
    }
    dBodySetPosition(body, kept[0], kept[1], kept[2]);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
    dBodyDisable(body);
  }
}

}  // namespace corvane::physics
