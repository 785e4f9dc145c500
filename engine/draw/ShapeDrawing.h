// One shape drawn at a pose: first lit in the drawing colour, then its
// shadow on the ground. The model-view stack and its top matrix are as before
// the call, and the depth range is [0, 1].
#pragma once

namespace corvane::draw {

struct DrawingState;

// position: 3 floats; rotation: 12 floats in ODE's 3x4 row layout.
void DrawBox(const DrawingState& draw, const float position[3], const float rotation[12], const float sides[3]);
void DrawSphere(DrawingState& draw, const float position[3], const float rotation[12], float radius);
void DrawCapsule(const DrawingState& draw, const float position[3], const float rotation[12], float length,
                 float radius);

// The two halves of the operations above, for many shapes at once: the lit
// half of each shape of a group, then the shadow half of each, then
// EndShadows. Each switch between the passes (lighting, depth range) costs a
// software rasteriser a new fragment state in its frame's memory: switching
// twice a group instead of twice a shape keeps a frame's memory small. The scene drawing (SceneDrawing.cpp) chooses groups in which
// this gives the pixels of the shapes drawn one by one.
enum class ShapePass { kLit, kShadow };
void DrawBoxPass(const DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                 const float sides[3]);
void DrawSpherePass(DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                    float radius);
void DrawCapsulePass(const DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                     float length, float radius);
// The depth range back to [0, 1] after the shadow halves.
void EndShadows();

}  // namespace corvane::draw
