// The drawing colour and material, the lit and shadow passes, and the pose
// and shadow-projection matrices.
#pragma once

#include <ode/ode.h>

namespace corvane::draw {

// The direction the light comes from; the scene light and the shadow
// projection both use it.
constexpr float kLightDirection[3] = {1.0f, 0.4f, 1.0f};

void SetDrawColor(float red, float green, float blue, float alpha);
void ApplyMaterial(float red, float green, float blue, float alpha);
void BeginLitPass();
void BeginShadowPass();
// position: 3 floats; rotation: 12 floats in ODE's 3x4 row layout.
void PushPose(const float position[3], const float rotation[12]);
void PushShadowProjection();
// Forgets the sphere display list (its context is gone); no GL call.
void ForgetSphereList();

}  // namespace corvane::draw
