#include "physics/ObjectTable.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "core/Diagnostics.h"
#include "core/PlatformInUse.h"
#include "physics/AxisAngleRotation.h"
#include "physics/PhysicsScene.h"

namespace corvane::physics {

namespace {

// NaN fails both comparisons.
bool WithinWorld(float coordinate) { return coordinate >= -kWorldLimit && coordinate <= kWorldLimit; }

bool IsUsableMass(const dMass& mass) {
  if (!(std::isfinite(mass.mass) && mass.mass > 0)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const dReal inertia = mass.I[axis * 4 + axis];
    if (!(std::isfinite(inertia) && inertia > 0)) return false;
  }
  return true;
}

// The solids' inertia tensors are diagonal in the body's axes.
bool IsTooSlender(const dMass& mass) {
  const dReal a = mass.I[0];
  const dReal b = mass.I[5];
  const dReal c = mass.I[10];
  const dReal smallest = std::min({a, b, c});
  const dReal largest = std::max({a, b, c});
  return smallest < largest * kMinInertiaRatio;
}

// A slender rod's moment about its long axis is raised to
// kMinSolverInertiaRatio of its largest: below that part, the solver's
// single-precision turn of the inverse inertia into world axes rounds the
// rod's stiff directions away (see kMinSolverInertiaRatio).
void RaiseSmallestInertia(dMass& mass) {
  const dReal floor = dReal(std::max({mass.I[0], mass.I[5], mass.I[10]}) * kMinSolverInertiaRatio);
  for (int axis = 0; axis < 3; ++axis) {
    dReal& inertia = mass.I[axis * 4 + axis];
    if (inertia < floor) inertia = floor;
  }
}

// What each shape is made of, in one place: which sizes make a solid of it
// (NaN fails every comparison), its mass, and its geometry. A sphere's and a
// capsule's radius is half the first size; a capsule's cylinder length is
// the second, along its z axis.
struct ShapeKind {
  bool (*sizesMakeSolid)(const Vec3& size);
  float (*extent)(const Vec3& size);  // the width along its widest axis
  double (*volume)(const Vec3& size);
  void (*setMass)(dMass& mass, dReal density, const Vec3& size);
  dGeomID (*createGeometry)(dSpaceID space, const Vec3& size);
};

bool IsSide(float length) { return length > 0 && length <= kMaxSize; }
float RadiusOf(const Vec3& size) { return size.x * 0.5f; }
constexpr double kPi = 3.14159265358979323846;
double BallVolume(double radius) { return 4.0 / 3.0 * kPi * radius * radius * radius; }

constexpr ShapeKind kShapeKinds[] = {
    // kShapeBox: side lengths
    {[](const Vec3& size) { return IsSide(size.x) && IsSide(size.y) && IsSide(size.z); },
     [](const Vec3& size) {
       return std::max({size.x, size.y, size.z});
     },
     [](const Vec3& size) { return double(size.x) * size.y * size.z; },
     [](dMass& mass, dReal density, const Vec3& size) { dMassSetBox(&mass, density, size.x, size.y, size.z); },
     [](dSpaceID space, const Vec3& size) { return dCreateBox(space, size.x, size.y, size.z); }},
    // kShapeSphere: diameter
    {[](const Vec3& size) { return IsSide(size.x) && RadiusOf(size) > 0; }, [](const Vec3& size) { return size.x; },
     [](const Vec3& size) { return BallVolume(RadiusOf(size)); },
     [](dMass& mass, dReal density, const Vec3& size) { dMassSetSphere(&mass, density, RadiusOf(size)); },
     [](dSpaceID space, const Vec3& size) { return dCreateSphere(space, RadiusOf(size)); }},
    // kShapeCapsule: diameter, cylinder length
    {[](const Vec3& size) { return IsSide(size.x) && RadiusOf(size) > 0 && size.y >= 0 && size.y <= kMaxSize; },
     [](const Vec3& size) { return size.x + size.y; },
     [](const Vec3& size) {
       const double r = RadiusOf(size);
       return kPi * r * r * size.y + BallVolume(RadiusOf(size));
     },
     [](dMass& mass, dReal density, const Vec3& size) { dMassSetCapsule(&mass, density, 3, RadiusOf(size), size.y); },
     [](dSpaceID space, const Vec3& size) { return dCreateCapsule(space, RadiusOf(size), size.y); }},
};
static_assert(sizeof kShapeKinds / sizeof kShapeKinds[0] == kShapeCapsule + 1, "one entry per shape code");

// Checks what the physics library would otherwise stop the process for, or
// what would poison the world. Writes the refusal line and returns false.
bool CheckSpawn(const PhysicsScene& scene, const char* exportName, std::int32_t shape, const SpawnParams& spawn) {
  const Vec3& at = spawn.position;
  const Vec3& axis = spawn.rotationAxis;
  const Vec3& size = spawn.size;
  if (!HasScene(scene)) {
    Refuse(exportName, "no physics world yet (call cvInitPhysics first); shape %d", shape);
    return false;
  }
  if (shape != kShapeBox && shape != kShapeSphere && shape != kShapeCapsule) {
    Refuse(exportName, "shape code %d is not 0 (box), 1 (sphere) or 2 (capsule)", shape);
    return false;
  }
  if (!WithinWorld(at.x) || !WithinWorld(at.y) || !WithinWorld(at.z)) {
    Refuse(exportName, "position (%g, %g, %g) is not finite or beyond %g from the origin", double(at.x), double(at.y),
           double(at.z), double(kWorldLimit));
    return false;
  }
  if (!AllFinite(axis.x, axis.y, axis.z, spawn.rotationAngle)) {
    Refuse(exportName, "rotation axis (%g, %g, %g) or angle %g is not finite", double(axis.x), double(axis.y),
           double(axis.z), double(spawn.rotationAngle));
    return false;
  }
  const bool sizesOk = kShapeKinds[shape].sizesMakeSolid(size);
  if (!sizesOk) {
    Refuse(exportName, "sizes (%g, %g, %g) give no solid of shape %d up to %g across", double(size.x), double(size.y),
           double(size.z), shape, double(kMaxSize));
    return false;
  }
  const float extent = kShapeKinds[shape].extent(size);
  if (extent < kMinExtent) {
    Refuse(exportName, "sizes (%g, %g, %g) give a solid of shape %d only %g across, below %g", double(size.x),
           double(size.y), double(size.z), shape, double(extent), double(kMinExtent));
    return false;
  }
  return true;
}

// The rotation axis as the physics library is handed it. It squares the
// axis's components in single precision to find its length, so an axis
// whose squared length leaves the range of floats (2e19 overflows, 1e-20
// comes out 0) would be taken as no rotation at all; such an axis is scaled
// by a power of two, which changes no bit of its direction, until its
// squared length is an ordinary float. Any other axis is handed over as it
// is, and (0, 0, 0) still means no rotation.
Vec3 UsableAxis(const Vec3& axis) {
  const float largest = std::max({std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)});
  // An axis that is not finite is refused before it is used.
  if (largest == 0.0f || !AllFinite(axis.x, axis.y, axis.z)) return axis;
  const float squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
  if (std::isfinite(squared) && squared >= std::numeric_limits<float>::min() && largest >= 1e-18f) return axis;
  const int exponent = std::ilogb(largest);
  return Vec3{std::ldexp(axis.x, -exponent), std::ldexp(axis.y, -exponent), std::ldexp(axis.z, -exponent)};
}

void WakeBodyOfPair(void* released, dGeomID a, dGeomID b) {
  for (dGeomID geometry : {a, b}) {
    dBodyID body = dGeomGetBody(geometry);
    if (body != nullptr && body != released && !dBodyIsEnabled(body)) dBodyEnable(body);
  }
}

// Wakes every body whose geometry overlaps the bounding box of the object
// about to be released, so that what rested on it falls instead of staying
// asleep in mid-air. Contact joints last only through a step, so the
// neighbours are found in the space: one bounding-box test per geometry,
// no allocation. A sleeping body that a woken one then pushes is woken by
// the world's step.
void WakeTouchingBodies(const PhysicsScene& scene, const ObjectSlot& slot) {
  const dSpaceID space = scene.space;
  if (space == nullptr) return;
  for (dGeomID geometry : slot.geometry) {
    if (geometry != nullptr && dGeomGetSpace(geometry) == space) {
      dSpaceCollide2(geometry, reinterpret_cast<dGeomID>(space), slot.body, &WakeBodyOfPair);
    }
  }
}

// The slot the next spawn fills: the next unused one, or once all are in
// use the oldest, whose object is released first.
std::int32_t TakeSlot(const PhysicsScene& scene, ObjectTable& table) {
  if (table.fillCount < kObjectCapacity) {
    return table.fillCount++;
  }
  const std::int32_t index = table.recycleCursor;
  table.recycleCursor = (table.recycleCursor + 1) % table.fillCount;
  ObjectSlot& slot = table.slots[index];
  WakeTouchingBodies(scene, slot);
  if (slot.body != nullptr) dBodyDestroy(slot.body);
  for (dGeomID& geometry : slot.geometry) {
    if (geometry != nullptr) dGeomDestroy(geometry);
  }
  slot = ObjectSlot{};
  return index;
}

}  // namespace

void EmptyTable(ObjectTable& table) {
  for (ObjectSlot& slot : table.slots) slot = ObjectSlot{};
  table.fillCount = 0;
  table.recycleCursor = 0;
}

std::int32_t CreateObj(PhysicsScene& scene, ObjectTable& table, const char* exportName, std::int32_t shape,
                       const SpawnParams& requested) {
  InstallReportHooks(scene, exportName);
  SpawnParams spawn = requested;
  spawn.rotationAxis = UsableAxis(requested.rotationAxis);
  const Vec3& at = spawn.position;
  const Vec3& size = spawn.size;
  Trace("CreateObject Type%dx%fy%fz%f", shape, double(at.x), double(at.y), double(at.z));
  if (!CheckSpawn(scene, exportName, shape, spawn)) {
    return kRefusedSpawn;
  }

  const ShapeKind& kind = kShapeKinds[shape];
  // The mass is checked before the physics library computes it: it reports
  // masses it cannot use on its own, on standard error.
  const double expectedMass = double(table.density) * kind.volume(size);
  if (!(expectedMass >= kMinMass && expectedMass <= kMaxMass)) {
    Refuse(exportName, "sizes (%g, %g, %g) at density %g give a mass of %g, outside %g..%g", double(size.x),
           double(size.y), double(size.z), double(table.density), expectedMass, kMinMass, kMaxMass);
    return kRefusedSpawn;
  }
  dMass mass;
  dMassSetZero(&mass);
  kind.setMass(mass, table.density, size);
  if (!IsUsableMass(mass)) {
    Refuse(exportName, "sizes (%g, %g, %g) at density %g give no usable mass", double(size.x), double(size.y),
           double(size.z), double(table.density));
    return kRefusedSpawn;
  }
  const dReal inertias[] = {mass.I[0], mass.I[5], mass.I[10]};
  const double smallest = *std::min_element(std::begin(inertias), std::end(inertias));
  const double largest = *std::max_element(std::begin(inertias), std::end(inertias));
  if (smallest < kMinInertia || largest > kMaxInertia) {
    Refuse(exportName, "sizes (%g, %g, %g) at density %g give moments of inertia %g..%g, outside %g..%g",
           double(size.x), double(size.y), double(size.z), double(table.density), smallest, largest, kMinInertia,
           kMaxInertia);
    return kRefusedSpawn;
  }
  if (IsTooSlender(mass)) {
    Refuse(exportName, "sizes (%g, %g, %g) give a rod thinner than a millionth of its length", double(size.x),
           double(size.y), double(size.z));
    return kRefusedSpawn;
  }

  RaiseSmallestInertia(mass);

  const std::int32_t index = TakeSlot(scene, table);
  ObjectSlot& slot = table.slots[index];

  slot.body = dBodyCreate(scene.world);
  dBodySetPosition(slot.body, at.x, at.y, at.z);
  dMatrix3 rotation;
  RotationFromAxisAndAngle(rotation, spawn.rotationAxis.x, spawn.rotationAxis.y, spawn.rotationAxis.z,
                           spawn.rotationAngle);
  dBodySetRotation(slot.body, rotation);
  dBodySetData(slot.body, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));

  slot.geometry[0] = kind.createGeometry(scene.space, size);
  for (dGeomID geometry : slot.geometry) {
    if (geometry != nullptr) dGeomSetBody(geometry, slot.body);
  }
  dBodySetMass(slot.body, &mass);
  return index;
}

std::int32_t CreateObjEx(PhysicsScene& scene, ObjectTable& table, std::int32_t shape) {
  return CreateObj(scene, table, "cvCreateObjEx", shape, table.spawn);
}

std::int32_t SetObjPos(ObjectTable& table, float x, float y, float z) {
  Trace("\nReceive x%f", double(x));
  const bool ok = AllFinite(x, y, z);
  if (ok) table.spawn.position = Vec3{x, y, z};
  Trace("\nReceivePos x%f,y%fz%f", double(x), double(y), double(z));
  if (!ok) {
    Refuse("cvSetObjPos", "position (%g, %g, %g) is not finite", double(x), double(y), double(z));
    return 0;
  }
  return 1;
}

std::int32_t SetObjRot(ObjectTable& table, float ax, float ay, float az, float angle) {
  const bool ok = AllFinite(ax, ay, az, angle);
  if (ok) {
    SpawnParams& spawn = table.spawn;
    spawn.rotationAxis = Vec3{ax, ay, az};
    spawn.rotationAngle = angle;
  }
  Trace("\nReceiveRot x%f,y%fz%f,a%f", double(ax), double(ay), double(az), double(angle));
  if (!ok) {
    Refuse("cvSetObjRot", "rotation axis (%g, %g, %g) or angle %g is not finite", double(ax), double(ay), double(az),
           double(angle));
    return 0;
  }
  return 1;
}

std::int32_t SetObjSize(ObjectTable& table, float sx, float sy, float sz) {
  const bool ok = AllFinite(sx, sy, sz);
  if (ok) table.spawn.size = Vec3{sx, sy, sz};
  Trace("\nReceiveSize x%f,y%fz%f", double(sx), double(sy), double(sz));
  if (!ok) {
    Refuse("cvSetObjSize", "sizes (%g, %g, %g) are not finite", double(sx), double(sy), double(sz));
    return 0;
  }
  return 1;
}

std::int32_t SetDensity(ObjectTable& table, float density) {
  if (!(density >= kMinDensity && density <= kMaxDensity)) {
    Refuse("cvSetDensity", "density %g is outside %g..%g", double(density), double(kMinDensity), double(kMaxDensity));
    return 0;
  }
  table.density = density;
  return 1;
}

namespace {

std::int32_t ApplyForce(PhysicsScene& scene, const ObjectTable& table, const char* exportName, std::int32_t index,
                        float fx, float fy, float fz) {
  Trace("cvAddForce x%fy%fz%f-%d", double(fx), double(fy), double(fz), index);
  if (index < 0 || index >= kObjectCapacity) {
    Refuse(exportName, "index %d is outside 0..%d", index, kObjectCapacity - 1);
    return 0;
  }
  if (!AllFinite(fx, fy, fz)) {
    Refuse(exportName, "force (%g, %g, %g) is not finite", double(fx), double(fy), double(fz));
    return 0;
  }
  const dBodyID target = table.slots[index].body;
  if (target != nullptr) {
    dMass mass;
    dBodyGetMass(target, &mass);
    const double length = std::sqrt(double(fx) * fx + double(fy) * fy + double(fz) * fz);
    if (!(length <= kMaxAcceleration * mass.mass)) {
      Refuse(exportName, "force (%g, %g, %g) would accelerate the object in slot %d (mass %g) at %g, beyond %g",
             double(fx), double(fy), double(fz), index, double(mass.mass), length / mass.mass, kMaxAcceleration);
      return 0;
    }
  }
  bool pushed = false;
  for (dGeomID geometry : table.slots[index].geometry) {
    if (geometry == nullptr) continue;
    dBodyID body = dGeomGetBody(geometry);
    if (body == nullptr) continue;
    // A body the world has put to sleep would never feel the force.
    if (!dBodyIsEnabled(body)) dBodyEnable(body);
    dBodyAddForce(body, fx, fy, fz);
    scene.forcesPending = true;
    pushed = true;
  }
  if (!pushed) {
    Misuse(exportName,
           "slot %d holds no object, nothing is pushed; use a slot index that cvCreateObj or "
           "cvCreateObjEx returned",
           index);
  }
  return 1;
}

}  // namespace

std::int32_t AddForce(PhysicsScene& scene, const ObjectTable& table, std::int32_t index, float fx, float fy, float fz) {
  return ApplyForce(scene, table, "cvAddForce", index, fx, fy, fz);
}

std::int32_t AddForcex(PhysicsScene& scene, const ObjectTable& table, std::int32_t /*ignored*/, float fx, float fy,
                       float fz) {
  Trace("cvAddForcex x%fy%fz%f", double(fx), double(fy), double(fz));
  return ApplyForce(scene, table, "cvAddForcex", 1, fx, fy, fz);
}

std::int32_t SetObjPosx(float x) {
  Trace("Receive x%f", double(x));
  // The longest six-decimal form of a float has 47 characters.
  char text[96];
  std::snprintf(text, sizeof text, "SetPosObject x%f", double(x));
  PlatformInUse().MessageBox(platform::kNone, text, "", platform::MB_OK);
  return 1;
}

}  // namespace corvane::physics
