// The ground, one physics geometry, the walk over the object table, and the
// drawing colour export.
#pragma once

#include <ode/ode.h>

#include <cstdint>

namespace corvane::draw {

std::int32_t DrawGround();
void DrawGeometry(dGeomID geometry);
std::int32_t DrawObjs();
std::int32_t DSetColor(float red, float green, float blue);

}  // namespace corvane::draw
