// The 24 exported functions. Each one hands over to the subsystem that owns
// it; nothing else of the engine is visible outside the library.
//
// Every export but the do-nothing cvCreateBox first checks its thread
// (core/CallingThreads.h); a call made on a thread that does not own the
// engine returns the value written in its refusal, which is the function's
// own result for a refusal (0, or -1 for a spawn) or, where its result is
// always 1, that 1; InitCorvaneEngine and cvShutdown return 0, and
// cvIsShutdown 1, so that a loop on that thread waiting for the end ends.
#include "CorvaneEngine.h"
#include "core/CallingThreads.h"
#include "draw/SceneDrawing.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "window/FrameCycle.h"

using namespace corvane;

extern "C" {

CORVANE_API int32_t CORVANE_CALL InitCorvaneEngine(void) {
  static ExportGate gate{"InitCorvaneEngine"};
  OwnerCall call;
  if (!ClaimEngine(gate, call)) return 0;
  return window::InitEngine();
}
CORVANE_API int32_t CORVANE_CALL cvSetObjPosx(float x) {
  static ExportGate gate{"cvSetObjPosx"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return physics::SetObjPosx(x);
}
CORVANE_API int32_t CORVANE_CALL cvShutdown(void) {
  static ExportGate gate{"cvShutdown"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return window::Shutdown();
}
CORVANE_API int32_t CORVANE_CALL cvRender(void) {
  static ExportGate gate{"cvRender"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return window::Render();
}
CORVANE_API int32_t CORVANE_CALL cvBeginScene(void) {
  static ExportGate gate{"cvBeginScene"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return window::BeginScene();
}
CORVANE_API int32_t CORVANE_CALL cvCreateBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }
CORVANE_API int32_t CORVANE_CALL cvCreateObj(int32_t shape, float x, float y, float z, float ax, float ay, float az,
                                float angle, float sx, float sy, float sz) {
  static ExportGate gate{"cvCreateObj"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return -1;
  return physics::CreateObj("cvCreateObj", shape, x, y, z, ax, ay, az, angle, sx, sy, sz);
}
CORVANE_API int32_t CORVANE_CALL cvSimulationStep(int32_t pause) {
  static ExportGate gate{"cvSimulationStep"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::SimulationStep(pause);
}
CORVANE_API int32_t CORVANE_CALL cvInitPhysics(void) {
  static ExportGate gate{"cvInitPhysics"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return physics::InitPhysics();
}
CORVANE_API int32_t CORVANE_CALL cvDrawObjs(void) {
  static ExportGate gate{"cvDrawObjs"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return draw::DrawObjs();
}
CORVANE_API int32_t CORVANE_CALL cvSetCameraPos(float x, float y, float z) {
  static ExportGate gate{"cvSetCameraPos"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return window::SetCameraPos(x, y, z);
}
CORVANE_API int32_t CORVANE_CALL cvSetCameraLookAt(float x, float y, float z) {
  static ExportGate gate{"cvSetCameraLookAt"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return window::SetCameraLookAt(x, y, z);
}
CORVANE_API int32_t CORVANE_CALL cvIncCameraPos(float dx, float dy, float dz) {
  static ExportGate gate{"cvIncCameraPos"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return window::IncCameraPos(dx, dy, dz);
}
CORVANE_API int32_t CORVANE_CALL cvDrawGround(void) {
  static ExportGate gate{"cvDrawGround"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return draw::DrawGround();
}
CORVANE_API int32_t CORVANE_CALL cvAddForce(int32_t index, float fx, float fy, float fz) {
  static ExportGate gate{"cvAddForce"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::AddForce(index, fx, fy, fz);
}
CORVANE_API int32_t CORVANE_CALL cvDSetColor(float r, float g, float b) {
  static ExportGate gate{"cvDSetColor"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return draw::DSetColor(r, g, b);
}
CORVANE_API int32_t CORVANE_CALL cvIsShutdown(void) {
  static ExportGate gate{"cvIsShutdown"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return window::IsShutdown();
}
CORVANE_API int32_t CORVANE_CALL cvSetObjPos(float x, float y, float z) {
  static ExportGate gate{"cvSetObjPos"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::SetObjPos(x, y, z);
}
CORVANE_API int32_t CORVANE_CALL cvSetObjRot(float ax, float ay, float az, float angle) {
  static ExportGate gate{"cvSetObjRot"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::SetObjRot(ax, ay, az, angle);
}
CORVANE_API int32_t CORVANE_CALL cvSetObjSize(float sx, float sy, float sz) {
  static ExportGate gate{"cvSetObjSize"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::SetObjSize(sx, sy, sz);
}
CORVANE_API int32_t CORVANE_CALL cvCreateObjEx(int32_t shape) {
  static ExportGate gate{"cvCreateObjEx"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return -1;
  return physics::CreateObjEx(shape);
}
CORVANE_API int32_t CORVANE_CALL cvCreateGround(void) {
  static ExportGate gate{"cvCreateGround"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 1;
  return physics::CreateGround();
}
CORVANE_API int32_t CORVANE_CALL cvSetDensity(float density) {
  static ExportGate gate{"cvSetDensity"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::SetDensity(density);
}
CORVANE_API int32_t CORVANE_CALL cvAddForcex(int32_t ignored, float fx, float fy, float fz) {
  static ExportGate gate{"cvAddForcex"};
  OwnerCall call;
  if (!EnterCall(gate, call)) return 0;
  return physics::AddForcex(ignored, fx, fy, fz);
}

}  // extern "C"
