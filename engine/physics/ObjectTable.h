// The fixed table of 10000 objects: spawning boxes, spheres and capsules,
// recycling of the oldest slot, pending spawn parameters and forces.
#pragma once

#include <ode/ode.h>

#include <cstdint>

#include "CorvaneEngine.h"
#include "core/EngineTypes.h"

namespace corvane {

constexpr int kObjectCapacity = 10000;
static_assert(kObjectCapacity == CV_OBJECT_CAPACITY, "the table holds what the header promises");
constexpr int kGeometriesPerSlot = 3;

// The 32-bit shape code of a spawn.
enum ShapeType : std::int32_t { kShapeBox = 0, kShapeSphere = 1, kShapeCapsule = 2 };
static_assert(int{kShapeBox} == int{CV_SHAPE_BOX} && int{kShapeSphere} == int{CV_SHAPE_SPHERE} &&
                  int{kShapeCapsule} == int{CV_SHAPE_CAPSULE},
              "shape codes as the header gives them");

// One object: a body and up to three geometries (a spawn fills only the first).
struct ObjectSlot {
  dBodyID body = nullptr;
  dGeomID geometry[kGeometriesPerSlot] = {nullptr, nullptr, nullptr};
};

// The pending values used by cvCreateObjEx.
struct SpawnParams {
  Vec3 position;
  Vec3 rotationAxis;
  float rotationAngle = 0.0f;  // radians
  Vec3 size;
};

}  // namespace corvane

namespace corvane::physics {

struct PhysicsScene;

// The table's state: the slots below the fill count are in use (a slot whose
// object was released holds no body), the recycle cursor is the oldest slot,
// reused next once every slot is in use, and the density and spawn values
// are the pending ones of cvSetDensity and cvSetObjPos/Rot/Size.
struct ObjectTable {
  ObjectSlot slots[kObjectCapacity];
  std::int32_t fillCount = 0;
  std::int32_t recycleCursor = 0;
  float density = 0.5f;
  SpawnParams spawn;
};

// Refused spawns return this.
constexpr std::int32_t kRefusedSpawn = -1;

// The largest size a spawn takes (side, diameter or cylinder length).
// Geometries wider than 2^10 leave the collision space's cells and are
// tested against every other geometry, and much larger solids get inertias
// past what single-precision floats carry through the solver (a box of side
// 20000 or a capsule of 10000 stopped the process at density 0.5).
constexpr float kMaxSize = 1e3f;

// The smallest width an object may have along its widest axis (a box's
// largest side, a sphere's diameter, a capsule's diameter plus cylinder).
// Smaller ones sit within the contact's surface layer (0.001) and its
// correction of 0.1 a second moves them by their own size in a step: boxes
// of 0.002 to 0.004 and spheres of 0.003 to 0.005 spun up until the physics
// library stopped the process. Thin plates and rods are measured by their
// widest axis.
constexpr float kMinExtent = 0.01f;

// The masses a spawn may have, density times volume. The solver divides by
// masses and inertias and multiplies them back in single precision: a box
// of side 10 at density 1e17 (mass 1e20) stopped the process, and so did
// masses near 1e-9 in contact. The demo's thinnest box (5.96e-8 by 0.2 by
// 0.2 at density 0.5) weighs 1.2e-9.
constexpr double kMinMass = 1e-9;
constexpr double kMaxMass = 1e9;

// The moments of inertia a spawn may have (each principal one). The
// single-precision solver stopped the process in the first step for a
// solid whose smallest moment was near 1e-13 lying on the ground (a cube
// of 0.01 at density 0.001), and for one whose largest was 4e13 (a capsule
// 1000 wide); the demo's thinnest box has 4e-12.
constexpr double kMinInertia = 1e-12;
constexpr double kMaxInertia = 1e13;

// The densities cvSetDensity takes.
constexpr float kMinDensity = 1e-6f;
constexpr float kMaxDensity = 1e6f;

// The smallest moment of inertia of a spawned solid must be at least this
// part of its largest: a rod may be about a millionth as thick as it is
// long. Thinner rods spin up about their long axis until the physics
// library can no longer normalise their rotation (it stopped the process
// for a box of 1e-20 by 1e-20 by 1). Plates of any thinness are fine.
constexpr double kMinInertiaRatio = 1e-12;

// The smallest part of a solid's largest moment of inertia that the solver
// is given as any of its moments. The solver turns each body's inverse
// inertia into world axes in single precision (about 7 digits): for a rod
// whose moment about its long axis is a ten-millionth of the others, the
// rounding of the long axis's large inverse swamps the small inverses
// across it, the turned tensor is no longer positive definite, and the
// iterations of one step diverge to NaN before the rod's rotation is
// normalised, which stops the process (a box 0.1 by 0.1 by 1000 standing
// in the ground; a capsule 0.01 by 100 under a box 16 by 18.5 by 1000). A
// thinner rod keeps its mass and its moments across its axis; only its
// resistance to spinning about its own long axis is raised to this part,
// which no solid but a rod thinner than about a 450th of its length has.
constexpr double kMinSolverInertiaRatio = 1e-5;

// Spawns a shape from the given position, rotation and sizes; the slot, or
// kRefusedSpawn (with the refusal line naming exportName).
std::int32_t CreateObj(PhysicsScene& scene, ObjectTable& table, const char* exportName, std::int32_t shape,
                       const SpawnParams& requested);
std::int32_t CreateObjEx(PhysicsScene& scene, ObjectTable& table, std::int32_t shape);
std::int32_t SetObjPos(ObjectTable& table, float x, float y, float z);
std::int32_t SetObjRot(ObjectTable& table, float ax, float ay, float az, float angle);
std::int32_t SetObjSize(ObjectTable& table, float sx, float sy, float sz);
std::int32_t SetDensity(ObjectTable& table, float density);
// A force on a slot's object; marks the scene's forces as pending.
std::int32_t AddForce(PhysicsScene& scene, const ObjectTable& table, std::int32_t index, float fx, float fy, float fz);
std::int32_t AddForcex(PhysicsScene& scene, const ObjectTable& table, std::int32_t ignored, float fx, float fy,
                       float fz);
std::int32_t SetObjPosx(float x);

// Empties every slot (handles become none) and starts the table afresh:
// fill count and recycle cursor back to 0. Used when a new world is made.
void EmptyTable(ObjectTable& table);

}  // namespace corvane::physics
