// The 24 exported functions. Each one hands over to the subsystem that owns
// it; nothing else of the engine is visible outside the library.
#include "CorvaneEngine.h"
#include "draw/SceneDrawing.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "window/FrameCycle.h"

using namespace corvane;

extern "C" {

CORVANE_API int32_t CORVANE_CALL InitCorvaneEngine(void) { return window::InitEngine(); }
CORVANE_API int32_t CORVANE_CALL cvSetObjPosx(float x) { return physics::SetObjPosx(x); }
CORVANE_API int32_t CORVANE_CALL cvShutdown(void) { return window::Shutdown(); }
CORVANE_API int32_t CORVANE_CALL cvRender(void) { return window::Render(); }
CORVANE_API int32_t CORVANE_CALL cvBeginScene(void) { return window::BeginScene(); }
CORVANE_API int32_t CORVANE_CALL cvCreateBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }
CORVANE_API int32_t CORVANE_CALL cvCreateObj(int32_t shape, float x, float y, float z, float ax, float ay, float az,
                                float angle, float sx, float sy, float sz) {
  return physics::CreateObj("cvCreateObj", shape, SpawnParams{{x, y, z}, {ax, ay, az}, angle, {sx, sy, sz}});
}
CORVANE_API int32_t CORVANE_CALL cvSimulationStep(int32_t pause) { return physics::SimulationStep(pause); }
CORVANE_API int32_t CORVANE_CALL cvInitPhysics(void) { return physics::InitPhysics(); }
CORVANE_API int32_t CORVANE_CALL cvDrawObjs(void) { return draw::DrawObjs(); }
CORVANE_API int32_t CORVANE_CALL cvSetCameraPos(float x, float y, float z) { return window::SetCameraPos(x, y, z); }
CORVANE_API int32_t CORVANE_CALL cvSetCameraLookAt(float x, float y, float z) { return window::SetCameraLookAt(x, y, z); }
CORVANE_API int32_t CORVANE_CALL cvIncCameraPos(float dx, float dy, float dz) { return window::IncCameraPos(dx, dy, dz); }
CORVANE_API int32_t CORVANE_CALL cvDrawGround(void) { return draw::DrawGround(); }
CORVANE_API int32_t CORVANE_CALL cvAddForce(int32_t index, float fx, float fy, float fz) {
  return physics::AddForce(index, fx, fy, fz);
}
CORVANE_API int32_t CORVANE_CALL cvDSetColor(float r, float g, float b) { return draw::DSetColor(r, g, b); }
CORVANE_API int32_t CORVANE_CALL cvIsShutdown(void) { return window::IsShutdown(); }
CORVANE_API int32_t CORVANE_CALL cvSetObjPos(float x, float y, float z) { return physics::SetObjPos(x, y, z); }
CORVANE_API int32_t CORVANE_CALL cvSetObjRot(float ax, float ay, float az, float angle) {
  return physics::SetObjRot(ax, ay, az, angle);
}
CORVANE_API int32_t CORVANE_CALL cvSetObjSize(float sx, float sy, float sz) { return physics::SetObjSize(sx, sy, sz); }
CORVANE_API int32_t CORVANE_CALL cvCreateObjEx(int32_t shape) { return physics::CreateObjEx(shape); }
CORVANE_API int32_t CORVANE_CALL cvCreateGround(void) { return physics::CreateGround(); }
CORVANE_API int32_t CORVANE_CALL cvSetDensity(float density) { return physics::SetDensity(density); }
CORVANE_API int32_t CORVANE_CALL cvAddForcex(int32_t ignored, float fx, float fy, float fz) {
  return physics::AddForcex(ignored, fx, fy, fz);
}

}  // extern "C"
