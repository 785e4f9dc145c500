#include "EngineBinding.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

namespace cv01 {
namespace {

[[noreturn]] void ThrowCallError(const char* function, const std::string& libraryFile, const char* loaderReport,
                                 const char* fallback) {
  throw EngineCallError(function, "cannot call " + std::string(function) + " from " + libraryFile + ": " +
                                      (loaderReport != nullptr ? loaderReport : fallback));
}

}  // namespace

EngineBinding::EngineBinding(std::string libraryFile) : libraryFile_(std::move(libraryFile)) {}

void* EngineBinding::Resolve(const char* function) {
  if (library_ == nullptr) {
    // A plain file name makes dlopen search LD_LIBRARY_PATH, the program's
    // run path and the system's directories, in that order.
    library_ = dlopen(libraryFile_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      ThrowCallError(function, libraryFile_, dlerror(), "the library cannot be loaded");
    }
  }
  dlerror();  // clear an earlier report so that the one below is this lookup's
  void* address = dlsym(library_, function);
  if (address == nullptr) {
    ThrowCallError(function, libraryFile_, dlerror(), "the library lacks the function");
  }
  return address;
}

template <typename Function>
Function EngineBinding::Bound(Function& slot, const char* function) {
  if (slot == nullptr) {
    void* address = Resolve(function);
    // dlsym hands out functions as object pointers; copy the bits across.
    static_assert(sizeof(Function) == sizeof(address));
    std::memcpy(&slot, &address, sizeof(slot));
  }
  return slot;
}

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
int32_t EngineBinding::cvShutdown() { return Bound(shutdown_, "cvShutdown")(); }

}  // namespace cv01
