// The fourteen engine functions that CV01 calls, as a table that the run
// logic calls through. The program binds the table to the engine library
// (EngineBinding); the tests put their own table in its place.
//
// A call fails only when the engine library cannot be loaded or lacks the
// function being called; it then throws EngineCallError and the function is
// not called. Results are passed back as the engine returned them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace cv01 {

class EngineCallError : public std::runtime_error {
 public:
  // `function` is the engine function that could not be called; `message`
  // says why, naming the library.
  EngineCallError(std::string function, const std::string& message)
      : std::runtime_error(message), function_(std::move(function)) {}

  const std::string& Function() const { return function_; }

 private:
  std::string function_;
};

class EngineCalls {
 public:
  virtual ~EngineCalls() = default;

  virtual int32_t InitCorvaneEngine() = 0;
  virtual int32_t cvInitPhysics() = 0;
  virtual int32_t cvCreateGround() = 0;
  virtual int32_t cvSetObjPos(float x, float y, float z) = 0;
  virtual int32_t cvSetObjRot(float ax, float ay, float az, float angle) = 0;
  virtual int32_t cvSetObjSize(float sx, float sy, float sz) = 0;
  virtual int32_t cvCreateObjEx(int32_t shape) = 0;
  virtual int32_t cvIsShutdown() = 0;
  virtual int32_t cvBeginScene() = 0;
  virtual int32_t cvDrawGround() = 0;
  virtual int32_t cvDrawObjs() = 0;
  virtual int32_t cvRender() = 0;
  virtual int32_t cvSimulationStep(int32_t pause) = 0;
  virtual int32_t cvShutdown() = 0;
};

}  // namespace cv01
