// The basic types more than one subsystem speaks in.
#pragma once

namespace corvane {

// A point or direction in the world, in the engine's 32-bit floats.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

}  // namespace corvane
