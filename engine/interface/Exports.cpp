// The exported functions. Each one passes its gate (GATE below), which hands
// the call over to its work: the function of the same name in `work`, which
// calls the subsystem that owns it. The list of exports, with each one's
// ordinal, gate and refusal value, is made from the interface's description
// (engine/interface/ExportTable.h, from include/CorvaneEngine.toml); nothing
// else of the engine is visible outside the library.
//
// The gates (all but those of cvCreateBox, cvGetRefusalCount and
// cvGetLastRefusal, which refuse nothing and take none):
// - the thread check (core/CallingThreads.h): a call made on a thread that
//   does not own the engine returns the refusal value its description gives
//   (the function's own result for a refusal, or, where its result is always
//   1, that 1; InitCorvaneEngine and cvShutdown return 0, and cvIsShutdown
//   1, so that a loop on that thread waiting for the end ends). The first
//   call after the owner thread has ended releases what it left of its
//   window (window::ShutDownAfterEndedOwner), OnClaimingThread being the
//   entry of InitCorvaneEngine, which may take the engine over;
// - the engine's floating-point environment for the length of the call, the
//   host's given back on return (core/FloatingPointState.h);
// - no exception leaves the library: memory that the C++ runtime cannot get
//   (the physics library's own new, the standard containers) ends the
//   process with one line naming the export, as the physics library's
//   allocator does.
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
#include "core/EngineState.h"
#include "core/FloatingPointState.h"
#include "draw/FrameCapture.h"
#include "draw/SceneDrawing.h"
#include "interface/ExportTable.h"
#include "physics/ObjectQueries.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "window/FrameCycle.h"
#include "window/RenderWindow.h"

using namespace corvane;

namespace {

// How a call comes in: EnterCall, or ClaimEngineFromOwner for the call that
// may take the engine over.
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
    if (call.EndedOwner() != 0) {
      EngineState& e = Engine();
      window::ShutDownAfterEndedOwner(e.window, e.frame, e.draw, gate.name, call.EndedOwner(), CallingThreadNumber());
    }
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

// Whether the owner's window, or what is left of it, still exists: asked by
// the claim of InitCorvaneEngine.
bool OwnerHoldsWindow() { return window::WindowHeld(Engine().window); }

bool ClaimEngineFromOwner(ExportGate& gate, OwnerCall& call) { return ClaimEngine(gate, call, &OwnerHoldsWindow); }

template <typename Work>
int32_t OnClaimingThread(ExportGate& gate, int32_t refused, Work work) {
  return Gate(gate, &ClaimEngineFromOwner, refused, work);
}

// Functions that refuse nothing take no gate.
template <typename Work>
int32_t Ungated(ExportGate&, int32_t, Work work) {
  return work();
}

}  // namespace

// What each export does once its gate lets it in: the state is looked up
// here, once a call, and each subsystem function is handed the groups of it
// that it uses.
namespace work {

int32_t InitCorvaneEngine() {
  EngineState& e = Engine();
  return window::InitEngine(e.window, e.frame, e.draw, e.notes);
}
int32_t cvSetObjPosx(float x) { return physics::SetObjPosx(x); }
int32_t cvShutdown() {
  EngineState& e = Engine();
  return window::Shutdown(e.window, e.frame, e.draw, e.notes);
}
int32_t cvRender() {
  EngineState& e = Engine();
  return window::Render(e.window, e.frame, e.draw, e.notes);
}
int32_t cvBeginScene() {
  EngineState& e = Engine();
  return window::BeginScene(e.window, e.frame, e.notes);
}
int32_t cvCreateBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }
int32_t cvCreateObj(int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
                    float sy, float sz) {
  EngineState& e = Engine();
  return physics::CreateObj(e.physics, e.objects, "cvCreateObj", shape,
                            SpawnParams{{x, y, z}, {ax, ay, az}, angle, {sx, sy, sz}});
}
int32_t cvSimulationStep(int32_t pause) {
  EngineState& e = Engine();
  return physics::SimulationStep(e.physics, e.objects, pause);
}
int32_t cvInitPhysics() {
  EngineState& e = Engine();
  return physics::InitPhysics(e.physics, e.objects);
}
int32_t cvDrawObjs() {
  EngineState& e = Engine();
  return draw::DrawObjs(e.objects, e.draw, e.notes);
}
int32_t cvSetCameraPos(float x, float y, float z) {
  EngineState& e = Engine();
  return window::SetCameraPos(e.frame, e.notes, x, y, z);
}
int32_t cvSetCameraLookAt(float x, float y, float z) {
  EngineState& e = Engine();
  return window::SetCameraLookAt(e.frame, e.notes, x, y, z);
}
int32_t cvIncCameraPos(float dx, float dy, float dz) {
  EngineState& e = Engine();
  return window::IncCameraPos(e.frame, e.notes, dx, dy, dz);
}
int32_t cvDrawGround() { return draw::DrawGround(Engine().notes); }
int32_t cvAddForce(int32_t index, float fx, float fy, float fz) {
  EngineState& e = Engine();
  return physics::AddForce(e.physics, e.objects, index, fx, fy, fz);
}
int32_t cvDSetColor(float r, float g, float b) { return draw::DSetColor(Engine().draw, r, g, b); }
int32_t cvIsShutdown() { return window::IsShutdown(Engine().frame); }
int32_t cvSetObjPos(float x, float y, float z) { return physics::SetObjPos(Engine().objects, x, y, z); }
int32_t cvSetObjRot(float ax, float ay, float az, float angle) {
  return physics::SetObjRot(Engine().objects, ax, ay, az, angle);
}
int32_t cvSetObjSize(float sx, float sy, float sz) { return physics::SetObjSize(Engine().objects, sx, sy, sz); }
int32_t cvCreateObjEx(int32_t shape) {
  EngineState& e = Engine();
  return physics::CreateObjEx(e.physics, e.objects, shape);
}
int32_t cvCreateGround() { return physics::CreateGround(Engine().physics); }
int32_t cvSetDensity(float density) { return physics::SetDensity(Engine().objects, density); }
int32_t cvAddForcex(int32_t ignored, float fx, float fy, float fz) {
  EngineState& e = Engine();
  return physics::AddForcex(e.physics, e.objects, ignored, fx, fy, fz);
}

// Extensions: reading the world and the frame back, the camera's up vector,
// and a thread's own refusals (any thread may ask for these).
int32_t cvGetObjCount() { return physics::GetObjCount(Engine().objects); }
int32_t cvGetObjShape(int32_t index) { return physics::GetObjShape(Engine().objects, index); }
int32_t cvGetObjPose(int32_t index, float* out7) { return physics::GetObjPose(Engine().objects, index, out7); }
int32_t cvGetObjVelocity(int32_t index, float* out6) { return physics::GetObjVelocity(Engine().objects, index, out6); }
int32_t cvIsObjAsleep(int32_t index) { return physics::IsObjAsleep(Engine().objects, index); }
int32_t cvGetAllPoses(CvObjRecord* records, int32_t capacity) {
  return physics::GetAllPoses(Engine().objects, records, capacity);
}
int32_t cvGetObjSize(int32_t index, float* out3) { return physics::GetObjSize(Engine().objects, index, out3); }
int32_t cvGetAllSizes(float* triples, int32_t capacity) {
  return physics::GetAllSizes(Engine().objects, triples, capacity);
}
int32_t cvGetFrameWidth() { return draw::GetFrameWidth(Engine().window); }
int32_t cvGetFrameHeight() { return draw::GetFrameHeight(Engine().window); }
int32_t cvReadFrame(uint8_t* pixels, int32_t capacity) {
  EngineState& e = Engine();
  return draw::ReadFrame(e.window, e.frame, pixels, capacity);
}
int32_t cvSaveFrame(const char* path) {
  EngineState& e = Engine();
  return draw::SaveFrame(e.window, e.frame, path);
}
int32_t cvSetCameraUp(float x, float y, float z) { return window::SetCameraUp(Engine().frame, x, y, z); }
int32_t cvGetRefusalCount() { return static_cast<int32_t>(RefusalCount() & 0x7FFFFFFFu); }
int32_t cvGetLastRefusal(char* text, int32_t capacity) {
  const char* line = LastRefusal();
  const std::size_t length = std::strlen(line);
  if (text != nullptr && capacity > 0) {
    const std::size_t copied = std::min(length, static_cast<std::size_t>(capacity) - 1);
    std::memcpy(text, line, copied);
    text[copied] = '\0';
  }
  return static_cast<int32_t>(length);
}

int32_t cvSetTraceFile(const char* path) { return SetTraceFile(path); }

}  // namespace work

#define CORVANE_GATE_OWNER OnOwnerThread
#define CORVANE_GATE_CLAIM OnClaimingThread
#define CORVANE_GATE_NONE Ungated
#define CORVANE_DEFINE_EXPORT(ordinal, name, gate, refused, parameters, arguments, makers) \
  CORVANE_API int32_t CORVANE_CALL name parameters {                                       \
    static ExportGate exportGate{#name};                                                   \
    return gate(exportGate, refused, [&] { return work::name arguments; });                \
  }

extern "C" {
CORVANE_EXPORTS(CORVANE_DEFINE_EXPORT)
}  // extern "C"
