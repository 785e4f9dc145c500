#include "physics/ObjectTable.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Diagnostics.h"
#include "core/EngineState.h"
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

// Checks what the physics library would otherwise stop the process for, or
// what would poison the world. Writes the refusal line and returns false.
bool CheckSpawn(const char* exportName, std::int32_t shape, float x, float y, float z, float ax, float ay,
                float az, float angle, float sx, float sy, float sz) {
  if (!HasScene()) {
    Refuse(exportName, "no physics world yet (call cvInitPhysics first); shape %d", shape);
    return false;
  }
  if (shape != kShapeBox && shape != kShapeSphere && shape != kShapeCapsule) {
    Refuse(exportName, "shape code %d is not 0 (box), 1 (sphere) or 2 (capsule)", shape);
    return false;
  }
  if (!WithinWorld(x) || !WithinWorld(y) || !WithinWorld(z)) {
    Refuse(exportName, "position (%g, %g, %g) is not finite or beyond %g from the origin", double(x), double(y),
           double(z), double(kWorldLimit));
    return false;
  }
  if (!AllFinite(ax, ay, az, angle)) {
    Refuse(exportName, "rotation axis (%g, %g, %g) or angle %g is not finite", double(ax), double(ay),
           double(az), double(angle));
    return false;
  }
  // NaN fails every comparison.
  const auto side = [](float size) { return size > 0 && size <= kMaxSize; };
  bool sizesOk = false;
  switch (shape) {
    case kShapeBox:
      sizesOk = side(sx) && side(sy) && side(sz);
      break;
    case kShapeSphere:
      sizesOk = side(sx) && sx * 0.5f > 0;
      break;
    default:  // capsule
      sizesOk = side(sx) && sx * 0.5f > 0 && sy >= 0 && sy <= kMaxSize;
      break;
  }
  if (!sizesOk) {
    Refuse(exportName, "sizes (%g, %g, %g) give no solid of shape %d up to %g across", double(sx), double(sy),
           double(sz), shape, double(kMaxSize));
    return false;
  }
  return true;
}

// The slot the next spawn fills: the next unused one, or once all are in
// use the oldest, whose object is released first.
std::int32_t TakeSlot(EngineState::ObjectTable& table) {
  if (table.fillCount < kObjectCapacity) {
    return table.fillCount++;
  }
  const std::int32_t index = table.recycleCursor;
  table.recycleCursor = (table.recycleCursor + 1) % table.fillCount;
  ObjectSlot& slot = table.slots[index];
  if (slot.body != nullptr) dBodyDestroy(slot.body);
  for (dGeomID& geometry : slot.geometry) {
    if (geometry != nullptr) dGeomDestroy(geometry);
  }
  slot = ObjectSlot{};
  return index;
}

}  // namespace

void EmptyTable() {
  EngineState::ObjectTable& table = Engine().objects;
  for (ObjectSlot& slot : table.slots) slot = ObjectSlot{};
  table.fillCount = 0;
  table.recycleCursor = 0;
}

std::int32_t CreateObj(const char* exportName, std::int32_t shape, float x, float y, float z, float ax,
                       float ay, float az, float angle, float sx, float sy, float sz) {
  InstallReportHooks();
  Trace("CreateObject Type%dx%fy%fz%f", shape, double(x), double(y), double(z));
  if (!CheckSpawn(exportName, shape, x, y, z, ax, ay, az, angle, sx, sy, sz)) {
    return kRefusedSpawn;
  }

  EngineState& state = Engine();
  const dReal density = state.objects.density;
  const float radius = sx * 0.5f;
  dMass mass;
  dMassSetZero(&mass);
  switch (shape) {
    case kShapeBox:
      dMassSetBox(&mass, density, sx, sy, sz);
      break;
    case kShapeSphere:
      dMassSetSphere(&mass, density, radius);
      break;
    default:
      dMassSetCapsule(&mass, density, 3, radius, sy);
      break;
  }
  if (!IsUsableMass(mass)) {
    Refuse(exportName, "sizes (%g, %g, %g) at density %g give no usable mass", double(sx), double(sy),
           double(sz), double(state.objects.density));
    return kRefusedSpawn;
  }
  if (IsTooSlender(mass)) {
    Refuse(exportName, "sizes (%g, %g, %g) give a rod thinner than a millionth of its length", double(sx),
           double(sy), double(sz));
    return kRefusedSpawn;
  }

  const EngineState::PhysicsScene& scene = state.physics;
  const std::int32_t index = TakeSlot(state.objects);
  ObjectSlot& slot = state.objects.slots[index];

  slot.body = dBodyCreate(scene.world);
  dBodySetPosition(slot.body, x, y, z);
  dMatrix3 rotation;
  dRFromAxisAndAngle(rotation, ax, ay, az, angle);
  dBodySetRotation(slot.body, rotation);
  dBodySetData(slot.body, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));

  switch (shape) {
    case kShapeBox:
      slot.geometry[0] = dCreateBox(scene.space, sx, sy, sz);
      break;
    case kShapeSphere:
      slot.geometry[0] = dCreateSphere(scene.space, radius);
      break;
    default:
      slot.geometry[0] = dCreateCapsule(scene.space, radius, sy);
      break;
  }
  for (dGeomID geometry : slot.geometry) {
    if (geometry != nullptr) dGeomSetBody(geometry, slot.body);
  }
  dBodySetMass(slot.body, &mass);
  return index;
}

std::int32_t CreateObjEx(std::int32_t shape) {
  const SpawnParams& p = Engine().objects.spawn;
  return CreateObj("cvCreateObjEx", shape, p.position.x, p.position.y, p.position.z, p.rotationAxis.x,
                   p.rotationAxis.y, p.rotationAxis.z, p.rotationAngle, p.size.x, p.size.y, p.size.z);
}

std::int32_t SetObjPos(float x, float y, float z) {
  Trace("\nReceive x%f", double(x));
  const bool ok = AllFinite(x, y, z);
  if (ok) Engine().objects.spawn.position = Vec3f{x, y, z};
  Trace("\nReceivePos x%f,y%fz%f", double(x), double(y), double(z));
  if (!ok) {
    Refuse("cvSetObjPos", "position (%g, %g, %g) is not finite", double(x), double(y), double(z));
    return 0;
  }
  return 1;
}

std::int32_t SetObjRot(float ax, float ay, float az, float angle) {
  const bool ok = AllFinite(ax, ay, az, angle);
  if (ok) {
    SpawnParams& spawn = Engine().objects.spawn;
    spawn.rotationAxis = Vec3f{ax, ay, az};
    spawn.rotationAngle = angle;
  }
  Trace("\nReceiveRot x%f,y%fz%f,a%f", double(ax), double(ay), double(az), double(angle));
  if (!ok) {
    Refuse("cvSetObjRot", "rotation axis (%g, %g, %g) or angle %g is not finite", double(ax), double(ay),
           double(az), double(angle));
    return 0;
  }
  return 1;
}

std::int32_t SetObjSize(float sx, float sy, float sz) {
  const bool ok = AllFinite(sx, sy, sz);
  if (ok) Engine().objects.spawn.size = Vec3f{sx, sy, sz};
  Trace("\nReceiveSize x%f,y%fz%f", double(sx), double(sy), double(sz));
  if (!ok) {
    Refuse("cvSetObjSize", "sizes (%g, %g, %g) are not finite", double(sx), double(sy), double(sz));
    return 0;
  }
  return 1;
}

std::int32_t SetDensity(float density) {
  if (!(std::isfinite(density) && density > 0)) {
    Refuse("cvSetDensity", "density %g is not a finite value above 0", double(density));
    return 0;
  }
  Engine().objects.density = density;
  return 1;
}

namespace {

std::int32_t ApplyForce(const char* exportName, std::int32_t index, float fx, float fy, float fz) {
  Trace("cvAddForce x%fy%fz%f-%d", double(fx), double(fy), double(fz), index);
  if (index < 0 || index >= kObjectCapacity) {
    Refuse(exportName, "index %d is outside 0..%d", index, kObjectCapacity - 1);
    return 0;
  }
  if (!AllFinite(fx, fy, fz)) {
    Refuse(exportName, "force (%g, %g, %g) is not finite", double(fx), double(fy), double(fz));
    return 0;
  }
  bool pushed = false;
  for (dGeomID geometry : Engine().objects.slots[index].geometry) {
    if (geometry == nullptr) continue;
    dBodyID body = dGeomGetBody(geometry);
    if (body != nullptr) dBodyAddForce(body, fx, fy, fz);
    pushed = pushed || body != nullptr;
  }
  if (!pushed) {
    Misuse(exportName, "slot %d holds no object, nothing is pushed; use a slot index that cvCreateObj or "
                       "cvCreateObjEx returned", index);
  }
  return 1;
}

}  // namespace

std::int32_t AddForce(std::int32_t index, float fx, float fy, float fz) {
  return ApplyForce("cvAddForce", index, fx, fy, fz);
}

std::int32_t AddForcex(std::int32_t /*ignored*/, float fx, float fy, float fz) {
  Trace("cvAddForcex x%fy%fz%f", double(fx), double(fy), double(fz));
  return ApplyForce("cvAddForcex", 1, fx, fy, fz);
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
