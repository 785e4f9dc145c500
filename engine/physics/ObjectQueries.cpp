/*
 * Answers questions about the object table by reading bodies and geometries through ODE and
 * copying the values out as floats. Single-object reads check the index, then the buffer, then
 * whether the slot is filled, and write only after all three pass. The bulk reads count the
 * objects first, refuse a buffer that is too small, and then walk the table again to fill it. Both
 * walks must see the same table, since the check against capacity rests on the first one.
 */
#include "physics/ObjectQueries.h"

#include <ode/ode.h>

#include "core/Diagnostics.h"
#include "physics/ObjectTable.h"

namespace corvane::physics {

namespace {

// The fields GetAllPoses fills come to this size at four bytes each: 3 integers and 13 floats, 12
// + 52.
static_assert(sizeof(CvObjRecord) == 64, "the record layout the header documents");

// Tests against the capacity, not fillCount: a slot not yet filled is in range and is told apart
// by its null body.
bool InTable(std::int32_t index) { return index >= 0 && index < kObjectCapacity; }

// The body of the object in a slot, or null when the slot holds none.
dBodyID BodyOf(const ObjectTable& table, std::int32_t index) { return table.slots[index].body; }

// The first geometry of a known class decides. A slot without one gives kNoObject, even if it has
// a body.
std::int32_t ShapeOf(const ObjectSlot& slot) {
  for (dGeomID geometry : slot.geometry) {
    if (geometry == nullptr) continue;
    switch (dGeomGetClass(geometry)) {
      case dBoxClass: return kShapeBox;
      case dSphereClass: return kShapeSphere;
      case dCapsuleClass: return kShapeCapsule;
      default: break;
    }
  }
  return kNoObject;
}

// ODE keeps quaternions as w, x, y, z, and that order is passed on. The casts let it work whether
// dReal is float or double.
void CopyPose(dBodyID body, float* position, float* orientation) {
  const dReal* p = dBodyGetPosition(body);
  const dReal* q = dBodyGetQuaternion(body);
  for (int i = 0; i < 3; ++i) position[i] = static_cast<float>(p[i]);
  for (int i = 0; i < 4; ++i) orientation[i] = static_cast<float>(q[i]);
}

// Both velocities are in world axes, as ODE stores them.
void CopyVelocity(dBodyID body, float* linear, float* angular) {
  const dReal* v = dBodyGetLinearVel(body);
  const dReal* w = dBodyGetAngularVel(body);
  for (int i = 0; i < 3; ++i) {
    linear[i] = static_cast<float>(v[i]);
    angular[i] = static_cast<float>(w[i]);
  }
}

// The sizes of the object in a slot as cvCreateObj takes them for its shape:
// a box's sides; a sphere's diameter; a capsule's diameter and cylinder
// length; the sizes a shape does not use are 0.
void CopySize(const ObjectSlot& slot, float* size) {
  // Cleared first, so that unused sizes never keep what the caller's buffer held: a sphere made
  // with sizes (2, 5, 7) reads back as (2, 0, 0).
  size[0] = size[1] = size[2] = 0.0f;
  for (dGeomID geometry : slot.geometry) {
    if (geometry == nullptr) continue;
    switch (dGeomGetClass(geometry)) {
      case dBoxClass: {
        // A dVector3 has four elements of type dReal, so ODE cannot write straight into the three
        // floats of size.
        dVector3 lengths;
        dGeomBoxGetLengths(geometry, lengths);
        for (int i = 0; i < 3; ++i) size[i] = static_cast<float>(lengths[i]);
        return;
      }
      case dSphereClass: size[0] = static_cast<float>(2 * dGeomSphereGetRadius(geometry)); return;
      case dCapsuleClass: {
        dReal radius = 0;
        dReal length = 0;
        dGeomCapsuleGetParams(geometry, &radius, &length);
        size[0] = static_cast<float>(2 * radius);
        size[1] = static_cast<float>(length);
        return;
      }
      default: break;
    }
  }
}

// The object in a slot for the single-object reads: its body, or null after
// the refusal line (index outside the table, empty slot, null buffer).
dBodyID ObjectToRead(const ObjectTable& table, const char* exportName, std::int32_t index, const void* buffer,
                     const char* bufferWhat) {
  // Must come first, because BodyOf indexes the slots without a check.
  if (!InTable(index)) {
    Refuse(exportName, "index %d is outside 0..%d", index, kObjectCapacity - 1);
    return nullptr;
  }
  if (buffer == nullptr) {
    Refuse(exportName, "the buffer is null; pass %s", bufferWhat);
    return nullptr;
  }
  dBodyID body = BodyOf(table, index);
  if (body == nullptr) {
    Refuse(exportName, "slot %d holds no object; use a slot index that cvCreateObj or cvCreateObjEx returned", index);
  }
  return body;
}

// Calls visit(slot index, slot, n) for the n-th object held in the table, in
// slot order; the number of objects.
template <typename Visit>
std::int32_t ForEachObject(const ObjectTable& table, Visit visit) {
  std::int32_t visited = 0;
  for (std::int32_t i = 0; i < table.fillCount; ++i) {
    const ObjectSlot& slot = table.slots[i];
    if (slot.body == nullptr) continue;
    // Visits are numbered without gaps: if slots 0 and 2 hold objects and slot 1 is empty, the
    // calls get n = 0 and n = 1, and the result is 2.
    visit(i, slot, visited++);
  }
  return visited;
}

}  // namespace

// Walks the table instead of returning fillCount, which also covers slots without a body.
std::int32_t GetObjCount(const ObjectTable& table) {
  return ForEachObject(table, [](std::int32_t, const ObjectSlot&, std::int32_t) {});
}

std::int32_t GetObjShape(const ObjectTable& table, std::int32_t index) {
  if (!InTable(index)) {
    Refuse("cvGetObjShape", "index %d is outside 0..%d", index, kObjectCapacity - 1);
    return kRefusedQuery;
  }
  const ObjectSlot& slot = table.slots[index];
  // An empty slot is a normal answer here and writes no refusal line, unlike in the reads that go
  // through ObjectToRead.
  return slot.body == nullptr ? kNoObject : ShapeOf(slot);
}

std::int32_t GetObjPose(const ObjectTable& table, std::int32_t index, float* out7) {
  dBodyID body = ObjectToRead(table, "cvGetObjPose", index, out7, "room for 7 floats (x, y, z, qw, qx, qy, qz)");
  if (body == nullptr) return 0;
  CopyPose(body, out7, out7 + 3);
  return 1;
}

std::int32_t GetObjVelocity(const ObjectTable& table, std::int32_t index, float* out6) {
  dBodyID body = ObjectToRead(table, "cvGetObjVelocity", index, out6, "room for 6 floats (vx, vy, vz, wx, wy, wz)");
  if (body == nullptr) return 0;
  CopyVelocity(body, out6, out6 + 3);
  return 1;
}

std::int32_t GetObjSize(const ObjectTable& table, std::int32_t index, float* out3) {
  dBodyID body = ObjectToRead(table, "cvGetObjSize", index, out3, "room for 3 floats (sx, sy, sz)");
  if (body == nullptr) return 0;
  // Sizes come from the slot's geometry; the body served only to show that the slot is filled.
  CopySize(table.slots[index], out3);
  return 1;
}

// Gives 1 for asleep, 0 for awake, kNoObject for an empty slot and kRefusedQuery for a bad index,
// so callers must not treat the result as a plain truth value.
std::int32_t IsObjAsleep(const ObjectTable& table, std::int32_t index) {
  if (!InTable(index)) {
    Refuse("cvIsObjAsleep", "index %d is outside 0..%d", index, kObjectCapacity - 1);
    return kRefusedQuery;
  }
  dBodyID body = BodyOf(table, index);
  if (body == nullptr) return kNoObject;
  return dBodyIsEnabled(body) ? 0 : 1;
}

std::int32_t GetAllPoses(const ObjectTable& table, CvObjRecord* records, std::int32_t capacity) {
  const std::int32_t count = GetObjCount(table);
  // A null buffer is refused even when the table is empty; a non-null one with capacity 0 then
  // succeeds and returns 0.
  if (records == nullptr) {
    Refuse("cvGetAllPoses", "the buffer is null; pass room for %d records of 64 bytes (cvGetObjCount)", count);
    return -1;
  }
  if (capacity < count) {
    Refuse("cvGetAllPoses", "capacity %d is below the %d objects in the table; nothing is written", capacity, count);
    return -1;
  }
  return ForEachObject(table, [records](std::int32_t slotIndex, const ObjectSlot& slot, std::int32_t written) {
    // Records are packed by visit number, so a record's position is not its slot index; the slot
    // field carries that.
    CvObjRecord& record = records[written];
    record.slot = slotIndex;
    record.shape = ShapeOf(slot);
    record.asleep = dBodyIsEnabled(slot.body) ? 0 : 1;
    CopyPose(slot.body, record.position, record.orientation);
    CopyVelocity(slot.body, record.linearVelocity, record.angularVelocity);
  });
}

std::int32_t GetAllSizes(const ObjectTable& table, float* sizes, std::int32_t capacity) {
  const std::int32_t count = GetObjCount(table);
  if (sizes == nullptr) {
    Refuse("cvGetAllSizes", "the buffer is null; pass room for %d floats (3 for each of cvGetObjCount's objects)",
           3 * count);
    return -1;
  }
  // Capacity counts floats, not objects: 8 floats hold 8 / 3 = 2 objects, so 3 objects need 9. The
  // sign is tested apart because -1 / 3 is 0, which would pass for an empty table.
  if (capacity < 0 || capacity / 3 < count) {
    Refuse("cvGetAllSizes", "capacity %d is below the %d floats of the %d objects in the table; nothing is written",
           capacity, 3 * count, count);
    return -1;
  }
  // Returns the number of objects, not of floats. Triples follow the same order as the records of
  // GetAllPoses, so the two can be matched by position while the table is unchanged.
  return ForEachObject(table, [sizes](std::int32_t, const ObjectSlot& slot, std::int32_t written) {
    CopySize(slot, sizes + 3 * written);
  });
}

}  // namespace corvane::physics
