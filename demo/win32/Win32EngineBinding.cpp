/*
 * Calls the engine's exported functions through pointers looked up by name on first use, so no
 * separate loading step is needed. Each cv method passes its own pointer slot and export name to
 * Bound, which asks Resolve for the address only while the slot is empty. Resolve loads the
 * library once for all of them. Either kind of failure leaves as an EngineCallError, thrown before
 * any engine code of that call runs.
 */
#include "Win32EngineBinding.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace cv01 {
namespace {

// The system's text for an error code, without its trailing line break.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  // The length excludes the terminating zero and is 0 when the system has no text, which leads to
  // the "error N" form below.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

[[noreturn]] void ThrowCallError(const char* function, const std::string& libraryFile, const std::string& why) {
  throw EngineCallError(function, "cannot call " + std::string(function) + " from " + libraryFile + ": " + why);
}

}  // namespace

Win32EngineBinding::Win32EngineBinding(std::string libraryFile) : libraryFile_(std::move(libraryFile)) {}

void* Win32EngineBinding::Resolve(const char* function) {
  // The handle is stored only after a successful load, so a failed load is tried again on the next
  // call.
  if (library_ == nullptr) {
    HMODULE module = LoadLibraryA(libraryFile_.c_str());
    if (module == nullptr) {
      ThrowCallError(function, libraryFile_, "the library cannot be loaded (" + SystemMessage(GetLastError()) + ")");
    }
    library_ = reinterpret_cast<void*>(module);
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(library_), function);
  if (address == nullptr) {
    ThrowCallError(function, libraryFile_, "the library lacks the function");
  }
  void* bits = nullptr;
  static_assert(sizeof(bits) == sizeof(address));
  // Copying the bits avoids a cast between function and object pointers, which the language
  // supports only conditionally; the assertion makes sure that no bits are lost.
  std::memcpy(&bits, &address, sizeof(bits));
  return bits;
}

template <typename Function>
Function Win32EngineBinding::Bound(Function& slot, const char* function) {
  // If Resolve throws, the slot stays null and the next call looks the name up again. Once filled,
  // the slot is used without another lookup.
  if (slot == nullptr) {
    void* address = Resolve(function);
    static_assert(sizeof(Function) == sizeof(address));
    std::memcpy(&slot, &address, sizeof(slot));
  }
  return slot;
}

int32_t Win32EngineBinding::InitCorvaneEngine() { return Bound(initCorvaneEngine_, "InitCorvaneEngine")(); }
int32_t Win32EngineBinding::cvInitPhysics() { return Bound(initPhysics_, "cvInitPhysics")(); }
int32_t Win32EngineBinding::cvCreateGround() { return Bound(createGround_, "cvCreateGround")(); }
int32_t Win32EngineBinding::cvSetObjPos(float x, float y, float z) { return Bound(setObjPos_, "cvSetObjPos")(x, y, z); }
int32_t Win32EngineBinding::cvSetObjRot(float ax, float ay, float az, float angle) {
  return Bound(setObjRot_, "cvSetObjRot")(ax, ay, az, angle);
}
int32_t Win32EngineBinding::cvSetObjSize(float sx, float sy, float sz) {
  return Bound(setObjSize_, "cvSetObjSize")(sx, sy, sz);
}
int32_t Win32EngineBinding::cvCreateObjEx(int32_t shape) { return Bound(createObjEx_, "cvCreateObjEx")(shape); }
int32_t Win32EngineBinding::cvIsShutdown() { return Bound(isShutdown_, "cvIsShutdown")(); }
int32_t Win32EngineBinding::cvBeginScene() { return Bound(beginScene_, "cvBeginScene")(); }
int32_t Win32EngineBinding::cvDrawGround() { return Bound(drawGround_, "cvDrawGround")(); }
int32_t Win32EngineBinding::cvDrawObjs() { return Bound(drawObjs_, "cvDrawObjs")(); }
int32_t Win32EngineBinding::cvRender() { return Bound(render_, "cvRender")(); }
int32_t Win32EngineBinding::cvSimulationStep(int32_t pause) {
  return Bound(simulationStep_, "cvSimulationStep")(pause);
}
int32_t Win32EngineBinding::cvShutdown() { return Bound(shutdown_, "cvShutdown")(); }

}  // namespace cv01
