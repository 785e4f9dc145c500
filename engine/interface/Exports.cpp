// The exported functions: the 24 at ordinals 1 to 24, then the extensions
// from ordinal 25 on. Each one hands over to the subsystem that owns it;
// nothing else of the engine is visible outside the library.
//
// Every export but the do-nothing cvCreateBox goes through one gate
// (OnOwnerThread, or OnClaimingThread for InitCorvaneEngine):
// - the thread check (core/CallingThreads.h): a call made on a thread that
//   does not own the engine returns the value written in its refusal, which
//   is the function's own result for a refusal (0, or -1 for a spawn) or,
//   where its result is always 1, that 1; InitCorvaneEngine and cvShutdown
//   return 0, and cvIsShutdown 1, so that a loop on that thread waiting for
//   the end ends. The first call after the owner thread has ended releases
//   what it left of its window (window::ShutDownAfterEndedOwner);
// - the engine's floating-point environment for the length of the call, the
//   host's given back on return (core/FloatingPointState.h);
// - no exception leaves the library: memory that the C++ runtime cannot get
//   (the physics library's own new, the standard containers) ends the
//   process with one line naming the export, as the physics library's
//   allocator does.
// New exports take the same gate.
#include <exception>
#include <new>

#if defined(__GLIBCXX__) && !defined(_WIN32)
#include <cxxabi.h>
#endif

#include "CorvaneEngine.h"

#include <algorithm>
#include <cstring>

#include "core/CallingThreads.h"
#include "core/Diagnostics.h"
#include "core/FloatingPointState.h"
#include "draw/FrameCapture.h"
#include "draw/SceneDrawing.h"
#include "physics/ObjectQueries.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "window/FrameCycle.h"

using namespace corvane;

namespace {

// How a call comes in: EnterCall, or ClaimEngine for the call that may take
// the engine over.
using Entry = bool (*)(ExportGate&, OwnerCall&);

// Does an export's work when the calling thread owns the engine (`entry`
// says), inside the floating-point environment and the exception barrier;
// otherwise returns the export's refusal value (the refusal has been
// reported).
template <typename Work>
int32_t Gate(ExportGate& gate, Entry entry, int32_t refused, Work work) {
  HostFloatingPoint floatingPoint;
  try {
    OwnerCall call;
    if (!entry(gate, call)) return refused;
    if (call.EndedOwner() != 0) window::ShutDownAfterEndedOwner(gate.name, call.EndedOwner(), CallingThreadNumber());
    return work();
#if defined(__GLIBCXX__) && !defined(_WIN32)
  } catch (abi::__forced_unwind&) {
    throw;  // the thread is being cancelled: it must go on ending
#endif
  } catch (const std::bad_alloc&) {
    EndProcess(gate.name, "out of memory");
  } catch (const std::exception& error) {
    EndProcess(gate.name, "unexpected error: %s", error.what());
  } catch (...) {
    EndProcess(gate.name, "unexpected error");
  }
}

template <typename Work>
int32_t OnOwnerThread(ExportGate& gate, int32_t refused, Work work) {
  return Gate(gate, &EnterCall, refused, work);
}

template <typename Work>
int32_t OnClaimingThread(ExportGate& gate, int32_t refused, Work work) {
  return Gate(gate, &ClaimEngine, refused, work);
}

}  // namespace

extern "C" {

CORVANE_API int32_t CORVANE_CALL InitCorvaneEngine(void) {
  static ExportGate gate{"InitCorvaneEngine"};
  return OnClaimingThread(gate, 0, [] { return window::InitEngine(); });
}
CORVANE_API int32_t CORVANE_CALL cvSetObjPosx(float x) {
  static ExportGate gate{"cvSetObjPosx"};
  return OnOwnerThread(gate, 1, [&] { return physics::SetObjPosx(x); });
}
CORVANE_API int32_t CORVANE_CALL cvShutdown(void) {
  static ExportGate gate{"cvShutdown"};
  return OnOwnerThread(gate, 0, [&] { return window::Shutdown(); });
}
CORVANE_API int32_t CORVANE_CALL cvRender(void) {
  static ExportGate gate{"cvRender"};
  return OnOwnerThread(gate, 0, [&] { return window::Render(); });
}
CORVANE_API int32_t CORVANE_CALL cvBeginScene(void) {
  static ExportGate gate{"cvBeginScene"};
  return OnOwnerThread(gate, 1, [&] { return window::BeginScene(); });
}
CORVANE_API int32_t CORVANE_CALL cvCreateBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 1;
}
CORVANE_API int32_t CORVANE_CALL cvCreateObj(int32_t shape, float x, float y, float z, float ax, float ay, float az,
                                             float angle, float sx, float sy, float sz) {
  static ExportGate gate{"cvCreateObj"};
  return OnOwnerThread(gate, -1, [&] {
    return physics::CreateObj("cvCreateObj", shape, SpawnParams{{x, y, z}, {ax, ay, az}, angle, {sx, sy, sz}});
  });
}
CORVANE_API int32_t CORVANE_CALL cvSimulationStep(int32_t pause) {
  static ExportGate gate{"cvSimulationStep"};
  return OnOwnerThread(gate, 0, [&] { return physics::SimulationStep(pause); });
}
CORVANE_API int32_t CORVANE_CALL cvInitPhysics(void) {
  static ExportGate gate{"cvInitPhysics"};
  return OnOwnerThread(gate, 1, [&] { return physics::InitPhysics(); });
}
CORVANE_API int32_t CORVANE_CALL cvDrawObjs(void) {
  static ExportGate gate{"cvDrawObjs"};
  return OnOwnerThread(gate, 1, [&] { return draw::DrawObjs(); });
}
CORVANE_API int32_t CORVANE_CALL cvSetCameraPos(float x, float y, float z) {
  static ExportGate gate{"cvSetCameraPos"};
  return OnOwnerThread(gate, 0, [&] { return window::SetCameraPos(x, y, z); });
}
CORVANE_API int32_t CORVANE_CALL cvSetCameraLookAt(float x, float y, float z) {
  static ExportGate gate{"cvSetCameraLookAt"};
  return OnOwnerThread(gate, 0, [&] { return window::SetCameraLookAt(x, y, z); });
}
CORVANE_API int32_t CORVANE_CALL cvIncCameraPos(float dx, float dy, float dz) {
  static ExportGate gate{"cvIncCameraPos"};
  return OnOwnerThread(gate, 0, [&] { return window::IncCameraPos(dx, dy, dz); });
}
CORVANE_API int32_t CORVANE_CALL cvDrawGround(void) {
  static ExportGate gate{"cvDrawGround"};
  return OnOwnerThread(gate, 0, [&] { return draw::DrawGround(); });
}
CORVANE_API int32_t CORVANE_CALL cvAddForce(int32_t index, float fx, float fy, float fz) {
  static ExportGate gate{"cvAddForce"};
  return OnOwnerThread(gate, 0, [&] { return physics::AddForce(index, fx, fy, fz); });
}
CORVANE_API int32_t CORVANE_CALL cvDSetColor(float r, float g, float b) {
  static ExportGate gate{"cvDSetColor"};
  return OnOwnerThread(gate, 0, [&] { return draw::DSetColor(r, g, b); });
}
CORVANE_API int32_t CORVANE_CALL cvIsShutdown(void) {
  static ExportGate gate{"cvIsShutdown"};
  return OnOwnerThread(gate, 1, [&] { return window::IsShutdown(); });
}
CORVANE_API int32_t CORVANE_CALL cvSetObjPos(float x, float y, float z) {
  static ExportGate gate{"cvSetObjPos"};
  return OnOwnerThread(gate, 0, [&] { return physics::SetObjPos(x, y, z); });
}
CORVANE_API int32_t CORVANE_CALL cvSetObjRot(float ax, float ay, float az, float angle) {
  static ExportGate gate{"cvSetObjRot"};
  return OnOwnerThread(gate, 0, [&] { return physics::SetObjRot(ax, ay, az, angle); });
}
CORVANE_API int32_t CORVANE_CALL cvSetObjSize(float sx, float sy, float sz) {
  static ExportGate gate{"cvSetObjSize"};
  return OnOwnerThread(gate, 0, [&] { return physics::SetObjSize(sx, sy, sz); });
}
CORVANE_API int32_t CORVANE_CALL cvCreateObjEx(int32_t shape) {
  static ExportGate gate{"cvCreateObjEx"};
  return OnOwnerThread(gate, -1, [&] { return physics::CreateObjEx(shape); });
}
CORVANE_API int32_t CORVANE_CALL cvCreateGround(void) {
  static ExportGate gate{"cvCreateGround"};
  return OnOwnerThread(gate, 1, [&] { return physics::CreateGround(); });
}
CORVANE_API int32_t CORVANE_CALL cvSetDensity(float density) {
  static ExportGate gate{"cvSetDensity"};
  return OnOwnerThread(gate, 0, [&] { return physics::SetDensity(density); });
}
CORVANE_API int32_t CORVANE_CALL cvAddForcex(int32_t ignored, float fx, float fy, float fz) {
  static ExportGate gate{"cvAddForcex"};
  return OnOwnerThread(gate, 0, [&] { return physics::AddForcex(ignored, fx, fy, fz); });
}

// ---- Extensions (ordinals 25 and up) ----------------------------------------
// Reading the world and the frame back, and the camera's up vector. A refused
// call returns the value named in the header (0, -1 or -2) with one line on
// standard error, the same on a thread that does not own the engine.

CORVANE_API int32_t CORVANE_CALL cvGetObjCount(void) {
  static ExportGate gate{"cvGetObjCount"};
  return OnOwnerThread(gate, -1, [&] { return physics::GetObjCount(); });
}
CORVANE_API int32_t CORVANE_CALL cvGetObjShape(int32_t index) {
  static ExportGate gate{"cvGetObjShape"};
  return OnOwnerThread(gate, CV_REFUSED_QUERY, [&] { return physics::GetObjShape(index); });
}
CORVANE_API int32_t CORVANE_CALL cvGetObjPose(int32_t index, float* out7) {
  static ExportGate gate{"cvGetObjPose"};
  return OnOwnerThread(gate, 0, [&] { return physics::GetObjPose(index, out7); });
}
CORVANE_API int32_t CORVANE_CALL cvGetObjVelocity(int32_t index, float* out6) {
  static ExportGate gate{"cvGetObjVelocity"};
  return OnOwnerThread(gate, 0, [&] { return physics::GetObjVelocity(index, out6); });
}
CORVANE_API int32_t CORVANE_CALL cvIsObjAsleep(int32_t index) {
  static ExportGate gate{"cvIsObjAsleep"};
  return OnOwnerThread(gate, CV_REFUSED_QUERY, [&] { return physics::IsObjAsleep(index); });
}
CORVANE_API int32_t CORVANE_CALL cvGetAllPoses(CvObjRecord* records, int32_t capacity) {
  static ExportGate gate{"cvGetAllPoses"};
  return OnOwnerThread(gate, -1, [&] { return physics::GetAllPoses(records, capacity); });
}
CORVANE_API int32_t CORVANE_CALL cvGetFrameWidth(void) {
  static ExportGate gate{"cvGetFrameWidth"};
  return OnOwnerThread(gate, 0, [&] { return draw::GetFrameWidth(); });
}
CORVANE_API int32_t CORVANE_CALL cvGetFrameHeight(void) {
  static ExportGate gate{"cvGetFrameHeight"};
  return OnOwnerThread(gate, 0, [&] { return draw::GetFrameHeight(); });
}
CORVANE_API int32_t CORVANE_CALL cvReadFrame(uint8_t* pixels, int32_t capacity) {
  static ExportGate gate{"cvReadFrame"};
  return OnOwnerThread(gate, 0, [&] { return draw::ReadFrame(pixels, capacity); });
}
CORVANE_API int32_t CORVANE_CALL cvSaveFrame(const char* path) {
  static ExportGate gate{"cvSaveFrame"};
  return OnOwnerThread(gate, 0, [&] { return draw::SaveFrame(path); });
}
CORVANE_API int32_t CORVANE_CALL cvSetCameraUp(float x, float y, float z) {
  static ExportGate gate{"cvSetCameraUp"};
  return OnOwnerThread(gate, 0, [&] { return window::SetCameraUp(x, y, z); });
}

// Any thread may ask for its own refusals; they take no gate.
CORVANE_API int32_t CORVANE_CALL cvGetRefusalCount(void) { return static_cast<int32_t>(RefusalCount() & 0x7FFFFFFFu); }
CORVANE_API int32_t CORVANE_CALL cvGetLastRefusal(char* text, int32_t capacity) {
  const char* line = LastRefusal();
  const std::size_t length = std::strlen(line);
  if (text != nullptr && capacity > 0) {
    const std::size_t copied = std::min(length, static_cast<std::size_t>(capacity) - 1);
    std::memcpy(text, line, copied);
    text[copied] = '\0';
  }
  return static_cast<int32_t>(length);
}

}  // extern "C"
