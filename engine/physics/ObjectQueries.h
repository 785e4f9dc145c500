// Reading the object table back: how many objects there are, which shape a
// slot holds, and each object's pose, velocities and sleep state, one by one
// or all at once into a caller's records. Nothing here changes the world.
#pragma once

#include <cstdint>

#include "CorvaneEngine.h"

namespace corvane::physics {

struct ObjectTable;

// cvGetObjShape's answer for a slot that holds no object, and for a refusal.
constexpr std::int32_t kNoObject = CV_NO_OBJECT;
constexpr std::int32_t kRefusedQuery = CV_REFUSED_QUERY;

std::int32_t GetObjCount(const ObjectTable& table);
std::int32_t GetObjShape(const ObjectTable& table, std::int32_t index);
std::int32_t GetObjPose(const ObjectTable& table, std::int32_t index, float* out7);
std::int32_t GetObjVelocity(const ObjectTable& table, std::int32_t index, float* out6);
std::int32_t IsObjAsleep(const ObjectTable& table, std::int32_t index);
std::int32_t GetAllPoses(const ObjectTable& table, CvObjRecord* records, std::int32_t capacity);
std::int32_t GetObjSize(const ObjectTable& table, std::int32_t index, float* out3);
std::int32_t GetAllSizes(const ObjectTable& table, float* sizes, std::int32_t capacity);

}  // namespace corvane::physics
