// The bound functions: each one is looked up at its first call (Resolve, in
// EngineLoaderPosix.cpp or win32/EngineLoaderWin32.cpp) and kept.
#include "EngineBinding.h"

#include <cstring>
#include <utility>

namespace cv01 {

EngineBinding::EngineBinding(std::string libraryFile) : libraryFile_(std::move(libraryFile)) {}

// Both load and lookup failures end here, so their messages share one wording. The function name
// also travels apart from the text, for EngineCallError::Function().
void EngineBinding::ThrowCallError(const char* function, const std::string& file, const std::string& why) {
  throw EngineCallError(function, "cannot call " + std::string(function) + " from " + file + ": " + why);
}

// Joins the loader's reason, the folders and the remedy into the WHY part, then throws under the
// plain file name, since no file was loaded that could be named instead.
void EngineBinding::ThrowLoadError(const char* function, const std::string& reason, const std::string& folders,
                                   const std::string& remedy) const {
  ThrowCallError(function, libraryFile_, reason + "; looked in " + folders + "; " + remedy);
}

// `slot` refers to the member that holds this function's address, so filling it here serves every
// later call. If Resolve throws, the slot has not been written and is still null, which is what
// makes the next call try again.
template <typename Function>
Function EngineBinding::Bound(Function& slot, const char* function) {
  if (slot == nullptr) {
    void* address = Resolve(function);
    // The loader hands out functions as untyped addresses; copy the bits across.
    static_assert(sizeof(Function) == sizeof(address));
    std::memcpy(&slot, &address, sizeof(slot));
  }
  return slot;
}

// The slot gives the function's type and the string its name in the library; the compiler does not
// check that the two belong together, so change them as a pair.
int32_t EngineBinding::InitCorvaneEngine() { return Bound(initCorvaneEngine_, "InitCorvaneEngine")(); }
int32_t EngineBinding::cvInitPhysics() { return Bound(initPhysics_, "cvInitPhysics")(); }
int32_t EngineBinding::cvCreateGround() { return Bound(createGround_, "cvCreateGround")(); }
int32_t EngineBinding::cvSetObjPos(float x, float y, float z) { return Bound(setObjPos_, "cvSetObjPos")(x, y, z); }
int32_t EngineBinding::cvSetObjRot(float ax, float ay, float az, float angle) {
  return Bound(setObjRot_, "cvSetObjRot")(ax, ay, az, angle);
}
int32_t EngineBinding::cvSetObjSize(float sx, float sy, float sz) {
  return Bound(setObjSize_, "cvSetObjSize")(sx, sy, sz);
}
int32_t EngineBinding::cvCreateObjEx(int32_t shape) { return Bound(createObjEx_, "cvCreateObjEx")(shape); }
int32_t EngineBinding::cvIsShutdown() { return Bound(isShutdown_, "cvIsShutdown")(); }
int32_t EngineBinding::cvBeginScene() { return Bound(beginScene_, "cvBeginScene")(); }
int32_t EngineBinding::cvDrawGround() { return Bound(drawGround_, "cvDrawGround")(); }
int32_t EngineBinding::cvDrawObjs() { return Bound(drawObjs_, "cvDrawObjs")(); }
int32_t EngineBinding::cvRender() { return Bound(render_, "cvRender")(); }
int32_t EngineBinding::cvSimulationStep(int32_t pause) { return Bound(simulationStep_, "cvSimulationStep")(pause); }
// Leaves library_ and the slots as they are, so a later run in the same process calls through the
// same addresses.
int32_t EngineBinding::cvShutdown() { return Bound(shutdown_, "cvShutdown")(); }

}  // namespace cv01
