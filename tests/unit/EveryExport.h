// Every export that takes a gate (all but those that refuse nothing), made
// from the interface's table (interface/ExportTable.h) in the order a caller
// meets them, each with arguments that do real work once the engine has a
// window and a world, and the result it gives when refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "interface/ExportTable.h"

namespace corvane::testing {

struct ExportCall {
  const char* name;
  std::function<int()> call;
  int refused;  // the result of the call when refused
};

namespace sample {

// Room for what the largest call writes: a 640 x 480 frame, every record.
template <typename T>
constexpr std::int32_t kCount = sizeof(T) == 1 ? 640 * 480 * 3 : CV_OBJECT_CAPACITY;

template <typename T>
T* Buffer() {
  static std::vector<T> buffer(kCount<T>);
  return buffer.data();
}

inline const char* Path() {
  static const std::string path = std::string(P_tmpdir) + "/corvane-every-export.png";
  return path.c_str();
}

}  // namespace sample

// An argument that does work: slot 0 and the box shape, a step that advances
// the world; 1 for every float (a unit box at (1, 1, 1) turned about (1, 1,
// 1), a force of 1, a density of 1, white); buffers with room for all.
#define CORVANE_ARG_INT32(name) \
  std::int32_t { 0 }
#define CORVANE_ARG_FLOAT(name) 1.0f
#define CORVANE_ARG_BUFFER(type, count, name) sample::Buffer<type>()
#define CORVANE_ARG_CAPACITY(type, name) sample::kCount<type>
#define CORVANE_ARG_STRING(name) sample::Path()
#define CORVANE_GATE_OWNER true
#define CORVANE_GATE_CLAIM true
#define CORVANE_GATE_NONE false
#define CORVANE_EVERY_EXPORT_CALL(ordinal, name, gate, refused, parameters, arguments, makers) \
  if (gate) calls.push_back({#name, [] { return name makers; }, refused});

inline std::vector<ExportCall> EveryGuardedCall() {
  std::vector<ExportCall> calls;
  CORVANE_EXPORTS(CORVANE_EVERY_EXPORT_CALL)
  return calls;
}

#undef CORVANE_EVERY_EXPORT_CALL
#undef CORVANE_GATE_NONE
#undef CORVANE_GATE_CLAIM
#undef CORVANE_GATE_OWNER
#undef CORVANE_ARG_STRING
#undef CORVANE_ARG_CAPACITY
#undef CORVANE_ARG_BUFFER
#undef CORVANE_ARG_FLOAT
#undef CORVANE_ARG_INT32

}  // namespace corvane::testing
