// The ground, one physics geometry, the walk over the object table, and the
// drawing colour export.
#pragma once

#include <ode/ode.h>

#include <cstdint>

namespace corvane {
struct MisuseNotes;
}  // namespace corvane

namespace corvane::physics {
struct ObjectTable;
}  // namespace corvane::physics

namespace corvane::draw {

struct DrawingState;

// cvDrawGround: the unlit ground square at z = 0; sets the depth test to
// GL_LESS for the rest of the frame.
std::int32_t DrawGround(MisuseNotes& notes);
// One box, sphere or capsule geometry in opaque yellow with its shadow;
// null and other classes draw nothing.
void DrawGeometry(DrawingState& draw, dGeomID geometry);
// cvDrawObjs: every geometry of every slot below the fill count; returns 1.
std::int32_t DrawObjs(const physics::ObjectTable& objects, DrawingState& draw, MisuseNotes& notes);
// cvDSetColor: stores (red, green, blue, 1) as the drawing colour.
std::int32_t DSetColor(DrawingState& draw, float red, float green, float blue);

}  // namespace corvane::draw
