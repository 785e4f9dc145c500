// Every export but the do-nothing cvCreateBox, each with arguments that do
// real work once the engine has a window and a world, and the result it
// gives when a thread that does not own the engine calls it.
#pragma once

#include <functional>
#include <vector>

#include "CorvaneEngine.h"

namespace corvane::testing {

struct ExportCall {
  const char* name;
  std::function<int()> call;
  int refused;  // the result of the call when refused
};

inline std::vector<ExportCall> EveryGuardedCall() {
  return {
      {"InitCorvaneEngine", [] { return InitCorvaneEngine(); }, 0},
      {"cvSetObjPosx", [] { return cvSetObjPosx(1.0f); }, 1},
      {"cvInitPhysics", [] { return cvInitPhysics(); }, 1},
      {"cvCreateGround", [] { return cvCreateGround(); }, 1},
      {"cvSetDensity", [] { return cvSetDensity(2.0f); }, 0},
      {"cvSetObjPos", [] { return cvSetObjPos(1.0f, 2.0f, 3.0f); }, 0},
      {"cvSetObjRot", [] { return cvSetObjRot(0.0f, 0.0f, 1.0f, 0.5f); }, 0},
      {"cvSetObjSize", [] { return cvSetObjSize(1.0f, 1.0f, 1.0f); }, 0},
      {"cvCreateObjEx", [] { return cvCreateObjEx(CV_SHAPE_BOX); }, -1},
      {"cvCreateObj", [] { return cvCreateObj(CV_SHAPE_SPHERE, 0, 0, 5, 0, 0, 1, 0, 1, 1, 1); }, -1},
      {"cvAddForce", [] { return cvAddForce(0, 0.0f, 0.0f, 100.0f); }, 0},
      {"cvAddForcex", [] { return cvAddForcex(7, 0.0f, 0.0f, 100.0f); }, 0},
      {"cvSimulationStep", [] { return cvSimulationStep(0); }, 0},
      {"cvIsShutdown", [] { return cvIsShutdown(); }, 1},
      {"cvBeginScene", [] { return cvBeginScene(); }, 1},
      {"cvDrawGround", [] { return cvDrawGround(); }, 0},
      {"cvDrawObjs", [] { return cvDrawObjs(); }, 1},
      {"cvDSetColor", [] { return cvDSetColor(1.0f, 0.0f, 0.0f); }, 0},
      {"cvRender", [] { return cvRender(); }, 0},
      {"cvSetCameraPos", [] { return cvSetCameraPos(5.0f, 5.0f, 5.0f); }, 0},
      {"cvSetCameraLookAt", [] { return cvSetCameraLookAt(1.0f, 1.0f, 1.0f); }, 0},
      {"cvIncCameraPos", [] { return cvIncCameraPos(1.0f, 1.0f, 1.0f); }, 0},
      {"cvShutdown", [] { return cvShutdown(); }, 0},
  };
}

}  // namespace corvane::testing
