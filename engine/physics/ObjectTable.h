// The fixed table of 10000 objects: spawning boxes, spheres and capsules,
// recycling of the oldest slot, pending spawn parameters and forces.
#pragma once

#include <cstdint>

#include "core/EngineState.h"

namespace corvane::physics {

// Refused spawns return this.
constexpr std::int32_t kRefusedSpawn = -1;

// The largest size a spawn takes (side, diameter or cylinder length). Much
// larger solids get inertias whose rotation the physics library can no
// longer normalise.
constexpr float kMaxSize = 1e6f;

// The smallest moment of inertia of a spawned solid must be at least this
// part of its largest: a rod may be about a millionth as thick as it is
// long. Thinner rods spin up about their long axis until the physics
// library can no longer normalise their rotation (it stopped the process
// for a box of 1e-20 by 1e-20 by 1). Plates of any thinness are fine.
constexpr double kMinInertiaRatio = 1e-12;

// Spawns a shape from the given position, rotation and sizes; the slot, or
// kRefusedSpawn (with the refusal line naming exportName).
std::int32_t CreateObj(const char* exportName, std::int32_t shape, const SpawnParams& spawn);
std::int32_t CreateObjEx(std::int32_t shape);
std::int32_t SetObjPos(float x, float y, float z);
std::int32_t SetObjRot(float ax, float ay, float az, float angle);
std::int32_t SetObjSize(float sx, float sy, float sz);
std::int32_t SetDensity(float density);
std::int32_t AddForce(std::int32_t index, float fx, float fy, float fz);
std::int32_t AddForcex(std::int32_t ignored, float fx, float fy, float fz);
std::int32_t SetObjPosx(float x);

// Empties every slot (handles become none) and starts the table afresh:
// fill count and recycle cursor back to 0. Used when a new world is made.
void EmptyTable();

}  // namespace corvane::physics
