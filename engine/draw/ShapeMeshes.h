// The meshes of the three shapes and the sphere's analytic shadow outline.
#pragma once

namespace corvane::draw {

void BoxMesh(float sx, float sy, float sz);
void SphereMesh();
void SphereShadowDisc(float x, float y, float z, float radius);
void CapsuleMesh(float length, float radius);

// One shape drawn lit, then its shadow.
void DrawBox(const float position[3], const float rotation[12], const float sides[3]);
void DrawSphere(const float position[3], const float rotation[12], float radius);
void DrawCapsule(const float position[3], const float rotation[12], float length, float radius);

}  // namespace corvane::draw
