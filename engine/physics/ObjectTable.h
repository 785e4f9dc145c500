// The fixed table of 10000 objects: spawning boxes, spheres and capsules,
// recycling of the oldest slot, pending spawn parameters and forces.
#pragma once

#include <cstdint>

namespace corvane::physics {

// Refused spawns return this.
constexpr std::int32_t kRefusedSpawn = -1;

std::int32_t CreateObj(const char* exportName, std::int32_t shape, float x, float y, float z, float ax,
                       float ay, float az, float angle, float sx, float sy, float sz);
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
