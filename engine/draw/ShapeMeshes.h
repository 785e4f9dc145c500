// The meshes of the three shapes and the sphere's analytic shadow outline.
// Each mesh is emitted around the origin in the current model-view frame and
// leaves the matrix stack as it found it.
#pragma once

namespace corvane::draw {

struct DrawingState;

// A box with the given full side lengths: one strip around the sides and a
// fan for the top and one for the bottom (18 vertices).
void BoxMesh(float sx, float sy, float sz);
// A sphere of radius 1: an icosahedron subdivided once (80 triangles),
// compiled into a display list of the current context at first use.
void SphereMesh(DrawingState& draw);
// The shadow of a sphere of the given radius centred at (x, y, z): a 24-point
// fan on the ground, in world coordinates.
void SphereShadowDisc(DrawingState& draw, float x, float y, float z, float radius);
// A capsule along z: a cylinder of the given length between two hemispheres
// of the given radius (7 strips of 26 vertices).
void CapsuleMesh(float length, float radius);

}  // namespace corvane::draw
