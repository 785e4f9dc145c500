// Placeholder until the drawing subsystem lands.
#include "draw/SceneDrawing.h"
namespace corvane::draw {
std::int32_t DrawGround() { return 1; }
void DrawGeometry(dGeomID) {}
std::int32_t DrawObjs() { return 1; }
std::int32_t DSetColor(float, float, float) { return 1; }
}  // namespace corvane::draw
