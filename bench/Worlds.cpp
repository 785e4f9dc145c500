/*
 * Copies body state in and out of ODE, and runs the benchmark's schedule directly on it through
 * RawWorld. Create has to come first: it builds the world, space and contact group that Spawn and
 * Step use. Step finds contacts through a callback, solves them and discards them. The callback
 * gets its world and joint group from two file-level variables, so RawWorld instances must not
 * step at the same time on different threads.
 */
#include "Worlds.h"

#include <cmath>
#include <cstring>

#ifndef CORVANE_BENCH_DEBIAN_ODE
#include "physics/AxisAngleRotation.h"
#include "physics/PhysicsScene.h"
#endif

namespace bench {

// Compares bytes, not numbers: 0.0 and -0.0 count as different, and NaNs with the same bits as
// equal.
bool BodyState::operator==(const BodyState& o) const {
  return std::memcmp(position, o.position, sizeof position) == 0 &&
         std::memcmp(quaternion, o.quaternion, sizeof quaternion) == 0 &&
         std::memcmp(linearVel, o.linearVel, sizeof linearVel) == 0 &&
         std::memcmp(angularVel, o.angularVel, sizeof angularVel) == 0 && enabled == o.enabled;
}

BodyState ReadBody(dBodyID body) {
  BodyState s;
  // ODE returns pointers into the body, which later calls may change, so the values are copied out
  // at once.
  const dReal* p = dBodyGetPosition(body);
  const dReal* q = dBodyGetQuaternion(body);
  const dReal* lv = dBodyGetLinearVel(body);
  const dReal* av = dBodyGetAngularVel(body);
  for (int i = 0; i < 3; ++i) {
    s.position[i] = p[i];
    s.linearVel[i] = lv[i];
    s.angularVel[i] = av[i];
  }
  for (int i = 0; i < 4; ++i) s.quaternion[i] = q[i];
  s.enabled = dBodyIsEnabled(body);
  return s;
}

namespace {
// A saved value (kept as a double whatever the physics library's precision)
// back in the library's own.
dReal Real(double value) { return static_cast<dReal>(value); }
}  // namespace

void WriteBody(dBodyID body, const BodyState& s) {
  dBodySetPosition(body, Real(s.position[0]), Real(s.position[1]), Real(s.position[2]));
  const dQuaternion q = {Real(s.quaternion[0]), Real(s.quaternion[1]), Real(s.quaternion[2]), Real(s.quaternion[3])};
  dBodySetQuaternion(body, q);
  dBodySetLinearVel(body, Real(s.linearVel[0]), Real(s.linearVel[1]), Real(s.linearVel[2]));
  dBodySetAngularVel(body, Real(s.angularVel[0]), Real(s.angularVel[1]), Real(s.angularVel[2]));
  // A new body starts enabled, so one that was asleep has to be disabled explicitly to be restored
  // asleep.
  if (s.enabled != 0) {
    dBodyEnable(body);
  } else {
    dBodyDisable(body);
  }
}

// ---- Raw ODE ----------------------------------------------------------------

namespace {

// The engine's constants, with its conversions: every value a 32-bit float
// widened to dReal.
constexpr dReal kStepSize = dReal(0.02F);
constexpr int kMaxContactsPerPair = 8;
constexpr dReal kDensity = dReal(0.5F);

// Step sets both before each collision pass; the callback creates its joints in them.
dWorldID gCallbackWorld = nullptr;
dJointGroupID gCallbackGroup = nullptr;

void RawNearPairCallback(void* /*data*/, dGeomID a, dGeomID b) {
  // The ground plane has no body, so one of these can be null; dJointAttach then ties the other
  // body to the static environment.
  dBodyID bodyA = dGeomGetBody(a);
  dBodyID bodyB = dGeomGetBody(b);

  dSurfaceParameters surface{};
  // These flags make ODE use bounce, bounce_vel and soft_cfm. mu2 has no effect without
  // dContactMu2.
  surface.mode = dContactBounce | dContactSoftCFM;
  surface.mu = dInfinity;
  surface.mu2 = 0;
  surface.bounce = dReal(0.1F);
  surface.bounce_vel = dReal(0.1F);
  surface.soft_cfm = dReal(0.01F);

  dContact contacts[kMaxContactsPerPair];
  // dCollide fills in just the geom part of a contact, so the surface is set beforehand. The
  // stride of sizeof(dContact) passed below takes it from one geom to the next.
  for (dContact& contact : contacts) contact.surface = surface;

  const int count = dCollide(a, b, kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
  for (int i = 0; i < count; ++i) {
    dJointID joint = dJointCreateContact(gCallbackWorld, gCallbackGroup, &contacts[i]);
    dJointAttach(joint, bodyA, bodyB);
  }
}

constexpr int kTableSize = 10000;

// Released objects wake the bodies whose geometries overlap theirs.
void WakeBodyOfPair(void* released, dGeomID a, dGeomID b) {
  // Skips the ground, which has no body, the object being released, and bodies already awake.
  for (dGeomID geometry : {a, b}) {
    dBodyID body = dGeomGetBody(geometry);
    if (body != nullptr && body != released && !dBodyIsEnabled(body)) dBodyEnable(body);
  }
}

}  // namespace

// The table gets its full size here, so Spawn can assign by index without growing it.
RawWorld::RawWorld() : slots_(kTableSize) {}

RawWorld::~RawWorld() { Release(); }

void RawWorld::Release() {
  // The null checks let this run before the first Create and again after an earlier release.
  // Destroying the space and world also frees their geometries and bodies, so the slots are
  // cleared below to drop the stale handles.
  if (contactGroup_ != nullptr) dJointGroupDestroy(contactGroup_);
  if (space_ != nullptr) dSpaceDestroy(space_);
  if (world_ != nullptr) dWorldDestroy(world_);
  contactGroup_ = nullptr;
  space_ = nullptr;
  world_ = nullptr;
  for (Slot& slot : slots_) slot = Slot{};
  fill_ = 0;
  cursor_ = 0;
}

void RawWorld::Create() {
  dInitODE();
  Release();
  // The iterative solver draws from this generator, so a fixed seed makes runs repeatable.
  dRandSetSeed(0);
  world_ = dWorldCreate();
  space_ = dHashSpaceCreate(nullptr);
  contactGroup_ = dJointGroupCreate(0);
#ifndef CORVANE_BENCH_DEBIAN_ODE
  dWorldSetStepMemoryManager(world_, &corvane::physics::kStepMemory);
#endif
  dWorldSetGravity(world_, 0, 0, dReal(-1.5F));
  dWorldSetCFM(world_, dReal(0.00001F));
  // The auto-disable settings are defaults copied into new bodies, so they must be in place before
  // the first Spawn.
  dWorldSetAutoDisableFlag(world_, 1);
  dWorldSetQuickStepNumIterations(world_, 64);
  dWorldSetAutoDisableAverageSamplesCount(world_, 10);
  dWorldSetContactMaxCorrectingVel(world_, dReal(0.1F));
  dWorldSetContactSurfaceLayer(world_, dReal(0.001F));
  dCreatePlane(space_, 0, 0, 1, 0);
}

int RawWorld::Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
                    float sy, float sz) {
  // For spheres and capsules sx is a diameter: 0.2 gives a radius of 0.1. A capsule takes its
  // length from sy, and sz is unused for both.
  const float radius = sx * 0.5F;
  dMass mass;
  dMassSetZero(&mass);
  switch (shape) {
    case 0: dMassSetBox(&mass, kDensity, sx, sy, sz); break;
    case 1: dMassSetSphere(&mass, kDensity, radius); break;
    // Direction 3 is the z axis, along which dCreateCapsule lays its geometry too, so mass and
    // shape agree.
    default: dMassSetCapsule(&mass, kDensity, 3, radius, sy); break;
  }
  int index = 0;
  if (fill_ < kTableSize) {
    index = fill_++;
  } else {
    // With the table full, object 10001 replaces slot 0, the next one slot 1, and after slot 9999
    // the cursor returns to 0.
    index = cursor_;
    cursor_ = (cursor_ + 1) % fill_;
    // Must run before the two destroy calls, since it tests the old geometry against the whole
    // space. Without it, sleeping bodies that rested on the object would stay hanging in the air.
    dSpaceCollide2(slots_[static_cast<std::size_t>(index)].geometry, reinterpret_cast<dGeomID>(space_),
                   slots_[static_cast<std::size_t>(index)].body, &WakeBodyOfPair);
    dBodyDestroy(slots_[static_cast<std::size_t>(index)].body);
    dGeomDestroy(slots_[static_cast<std::size_t>(index)].geometry);
  }
  dBodyID body = dBodyCreate(world_);
  dBodySetPosition(body, x, y, z);
  dMatrix3 rotation;
#ifdef CORVANE_BENCH_DEBIAN_ODE
  dRFromAxisAndAngle(rotation, ax, ay, az, angle);
#else
  corvane::physics::RotationFromAxisAndAngle(rotation, ax, ay, az, angle);
#endif
  dBodySetRotation(body, rotation);
  // The slot index itself is stored in the pointer; it must not be dereferenced.
  dBodySetData(body, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
  dGeomID geometry = nullptr;
  switch (shape) {
    case 0: geometry = dCreateBox(space_, sx, sy, sz); break;
    case 1: geometry = dCreateSphere(space_, radius); break;
    default: geometry = dCreateCapsule(space_, radius, sy); break;
  }
  // The geometry takes its pose from the body, so it needs no position or rotation of its own.
  dGeomSetBody(geometry, body);
  dBodySetMass(body, &mass);
  slots_[static_cast<std::size_t>(index)] = {body, geometry};
  return index;
}

void RawWorld::SpawnDemoBox(const SpawnValues& v) {
  Spawn(0, kSpawnX, kSpawnY, kSpawnZ, v.ax, v.ay, v.az, v.angle, v.sx, v.sy, v.sz);
}

void RawWorld::Step() {
  gCallbackWorld = world_;
  gCallbackGroup = contactGroup_;
  dSpaceCollide(space_, nullptr, &RawNearPairCallback);
  dWorldQuickStep(world_, kStepSize);
  // Contacts hold for one step. Left in the group, they would act again in the next step beside
  // the newly found ones.
  dJointGroupEmpty(contactGroup_);
}

}  // namespace bench
