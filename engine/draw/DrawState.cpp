// Placeholder until the drawing subsystem lands.
#include "draw/DrawState.h"
namespace corvane::draw {
void SetDrawColor(float, float, float, float) {}
void ApplyMaterial(float, float, float, float) {}
void BeginLitPass() {}
void BeginShadowPass() {}
void PushPose(const float*, const float*) {}
void PushShadowProjection() {}
void ForgetSphereList() {}
}  // namespace corvane::draw
