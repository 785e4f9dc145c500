// The engine table bound to the engine library at run time, by name.
//
// Nothing is loaded when the binding is made. The first call of each
// function loads the library by its plain file name through the system's
// ordinary search (on Linux LD_LIBRARY_PATH, then the program's run path,
// then the system's directories; on Windows the program's folder first),
// looks the function up by name and keeps its address
// for every later call. The library stays loaded until the process ends.
// When the library cannot be loaded or lacks the function, the call throws
// EngineCallError with the loader's explanation, and the next call of that
// function tries again.
#pragma once

#include <string>

#include "CorvaneEngine.h"
#include "EngineCalls.h"

namespace cv01 {

// The file name under which CV01 finds the engine.
#if defined(_WIN32)
inline constexpr const char* kEngineLibraryFile = "CorvaneEngine.dll";
#else
inline constexpr const char* kEngineLibraryFile = "libCorvaneEngine.so";
#endif

class EngineBinding final : public EngineCalls {
 public:
  explicit EngineBinding(std::string libraryFile = kEngineLibraryFile);
  EngineBinding(const EngineBinding&) = delete;
  EngineBinding& operator=(const EngineBinding&) = delete;

  int32_t InitCorvaneEngine() override;
  int32_t cvInitPhysics() override;
  int32_t cvCreateGround() override;
  int32_t cvSetObjPos(float x, float y, float z) override;
  int32_t cvSetObjRot(float ax, float ay, float az, float angle) override;
  int32_t cvSetObjSize(float sx, float sy, float sz) override;
  int32_t cvCreateObjEx(int32_t shape) override;
  int32_t cvIsShutdown() override;
  int32_t cvBeginScene() override;
  int32_t cvDrawGround() override;
  int32_t cvDrawObjs() override;
  int32_t cvRender() override;
  int32_t cvSimulationStep(int32_t pause) override;
  int32_t cvShutdown() override;

 private:
  // Returns the address of `function`, loading the library first if needed.
  void* Resolve(const char* function);
  // The error of a call that cannot be made, the same words on every system:
  // "cannot call FUNCTION from FILE: WHY".
  [[noreturn]] static void ThrowCallError(const char* function, const std::string& file, const std::string& why);
  // The library cannot be loaded: the loader's reason, the folders that the
  // system looked in and what to do about it.
  [[noreturn]] void ThrowLoadError(const char* function, const std::string& reason, const std::string& folders,
                                   const std::string& remedy) const;
  template <typename Function>
  Function Bound(Function& slot, const char* function);

  std::string libraryFile_;
  void* library_ = nullptr;

  // The function types (stdcall on 32-bit Windows) come from the engine's
  // public header; nothing of the engine is linked.
  decltype(&::InitCorvaneEngine) initCorvaneEngine_ = nullptr;
  decltype(&::cvInitPhysics) initPhysics_ = nullptr;
  decltype(&::cvCreateGround) createGround_ = nullptr;
  decltype(&::cvSetObjPos) setObjPos_ = nullptr;
  decltype(&::cvSetObjRot) setObjRot_ = nullptr;
  decltype(&::cvSetObjSize) setObjSize_ = nullptr;
  decltype(&::cvCreateObjEx) createObjEx_ = nullptr;
  decltype(&::cvIsShutdown) isShutdown_ = nullptr;
  decltype(&::cvBeginScene) beginScene_ = nullptr;
  decltype(&::cvDrawGround) drawGround_ = nullptr;
  decltype(&::cvDrawObjs) drawObjs_ = nullptr;
  decltype(&::cvRender) render_ = nullptr;
  decltype(&::cvSimulationStep) simulationStep_ = nullptr;
  decltype(&::cvShutdown) shutdown_ = nullptr;
};

}  // namespace cv01
