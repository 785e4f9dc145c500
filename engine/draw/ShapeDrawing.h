// One shape drawn at a pose: first lit in the drawing colour, then its
// shadow on the ground. The model-view stack and its top matrix are as before
// the call, and the depth range is [0, 1].
#pragma once

namespace corvane::draw {

// position: 3 floats; rotation: 12 floats in ODE's 3x4 row layout.
void DrawBox(const float position[3], const float rotation[12], const float sides[3]);
void DrawSphere(const float position[3], const float rotation[12], float radius);
void DrawCapsule(const float position[3], const float rotation[12], float length, float radius);

}  // namespace corvane::draw
