// The engine's side of the physics benchmark (Worlds.h): the exports.
#include "CorvaneEngine.h"
#include "Worlds.h"
#include "core/EngineState.h"

namespace bench {

// Works on the process-wide engine state, so two EngineWorld objects would address the same world.
void EngineWorld::Create() {
  cvInitPhysics();
  cvCreateGround();
}

int EngineWorld::Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle,
                       float sx, float sy, float sz) {
  return cvCreateObj(shape, x, y, z, ax, ay, az, angle, sx, sy, sz);
}

void EngineWorld::SpawnDemoBox(const SpawnValues& v) {
  // cvCreateObjEx receives only the shape, so position, rotation and size must be set before it.
  cvSetObjPos(kSpawnX, kSpawnY, kSpawnZ);
  cvSetObjRot(v.ax, v.ay, v.az, v.angle);
  cvSetObjSize(v.sx, v.sy, v.sz);
  cvCreateObjEx(CV_SHAPE_BOX);
}

void EngineWorld::Step() { cvSimulationStep(0); }

int EngineWorld::BodyCount() const { return corvane::Engine().objects.fillCount; }

// The index is not checked and must lie from 0 to BodyCount() - 1.
dBodyID EngineWorld::Body(int index) const { return corvane::Engine().objects.slots[index].body; }

}  // namespace bench
