// The drawing colour and material, the lit and shadow passes, and the pose
// and shadow-projection matrices.
#pragma once

#include <ode/ode.h>

#include <cstdint>

namespace corvane {

struct DrawColor {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;
};

}  // namespace corvane

namespace corvane::draw {

// The drawing's state: the colour the next shape is drawn in, the sphere's
// display list in the current GL context, and the sphere shadow's factors
// (worked out at first use).
struct DrawingState {
  DrawColor color;
  std::uint32_t sphereList = 0;  // GL display-list name; 0 for none
  float invLen = 0.0f;
  float stretch = 0.0f;
  bool shadowFactorsReady = false;
};

// The direction the light comes from; the scene light and the shadow
// projection both use it.
constexpr float kLightDirection[3] = {1.0f, 0.4f, 1.0f};

// How far a point at height z moves along x and y when the light casts it
// onto the ground: (x, y, z) falls on (x - z * kShadowShear[0],
// y - z * kShadowShear[1], 0).
constexpr float kShadowShear[2] = {kLightDirection[0] / kLightDirection[2], kLightDirection[1] / kLightDirection[2]};

// Offset from a ground point's x and y to its texture coordinate; the ground
// and the sphere shadows lying on it share the mapping.
constexpr float kGroundTexOffset = 0.5f;

// Stores the current drawing colour.
void SetDrawColor(DrawingState& draw, float red, float green, float blue, float alpha);
// Sets the front and back material from a colour.
void ApplyMaterial(float red, float green, float blue, float alpha);
// Lighting on, texturing and blending off, material from the drawing colour.
void BeginLitPass(const DrawingState& draw);
// Lighting and texturing off, the shadow colour, depth range [0, 0.9999].
void BeginShadowPass();
// position: 3 floats; rotation: 12 floats in ODE's 3x4 row layout.
void PushPose(const float position[3], const float rotation[12]);
// Pushes the model-view matrix and flattens along the light onto z = 0.
void PushShadowProjection();
// Forgets the sphere display list (its context is gone); no GL call.
void ForgetSphereList(DrawingState& draw);

}  // namespace corvane::draw
