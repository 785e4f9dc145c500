// The two sides of the physics benchmark, behind one small interface:
//
// - EngineWorld drives the engine through its exported functions
//   (cvInitPhysics, cvCreateGround, the demo's four spawn calls,
//   cvSimulationStep(0)). The benchmark links the same object files as
//   libCorvaneEngine.so (corvane_core, as the unit tests do),
//   so that it can also reach the bodies in the engine's object table to
//   restore a saved pile into them.
// - RawWorld is the same schedule written directly on ODE: the world
//   parameters, the ground, the spawn (mass, body, rotation, geometry) and the
//   step with its near-pair callback (without the engine's contact budget,
//   which no ordinary scene reaches), the step's working memory from the
//   engine's own memory functions, and the recycling of the oldest slot once
//   10000 are filled (waking what touched the released object), with the
//   engine's float-to-dReal conversions (engine/physics/PhysicsScene.cpp
//   and ObjectTable.cpp).
//
// Both take every value through the same 32-bit floats, so both compute the
// same trajectory to the last bit; BodyState lets a run check that.
//
// EngineWorld is in EngineWorld.cpp. RawWorld (Worlds.cpp) also builds on its
// own against Debian's double-precision libode (CORVANE_BENCH_DEBIAN_ODE,
// for the precision comparison, Precision.cpp): there with ODE's own
// rotation and step memory, since the engine is not linked.
#pragma once

#include <ode/ode.h>

#include <cstdint>
#include <vector>

#include "DemoSchedule.h"

namespace bench {

// Everything ODE lets a caller read back and set again of one body.
struct BodyState {
  double position[3] = {0, 0, 0};
  double quaternion[4] = {1, 0, 0, 0};
  double linearVel[3] = {0, 0, 0};
  double angularVel[3] = {0, 0, 0};
  int enabled = 1;
  bool operator==(const BodyState& other) const;
};
BodyState ReadBody(dBodyID body);
void WriteBody(dBodyID body, const BodyState& state);

class World {
 public:
  virtual ~World() = default;
  // A new world and its ground plane (the random seed starts at 0).
  virtual void Create() = 0;
  // cvCreateObj: one object with explicit values; returns its index.
  virtual int Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
                    float sy, float sz) = 0;
  // The demo's spawn: cvSetObjPos(0.1, 0.1, 10.25), cvSetObjRot,
  // cvSetObjSize, cvCreateObjEx(0).
  virtual void SpawnDemoBox(const SpawnValues& v) = 0;
  // cvSimulationStep(0).
  virtual void Step() = 0;
  virtual int BodyCount() const = 0;
  virtual dBodyID Body(int index) const = 0;
};

class EngineWorld final : public World {
 public:
  void Create() override;
  int Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
            float sy, float sz) override;
  void SpawnDemoBox(const SpawnValues& v) override;
  void Step() override;
  int BodyCount() const override;
  dBodyID Body(int index) const override;
};

class RawWorld final : public World {
 public:
  RawWorld();
  ~RawWorld() override;
  void Create() override;
  int Spawn(std::int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx,
            float sy, float sz) override;
  void SpawnDemoBox(const SpawnValues& v) override;
  void Step() override;
  int BodyCount() const override { return fill_; }
  dBodyID Body(int index) const override { return slots_[static_cast<std::size_t>(index)].body; }

  dGeomID Geometry(int index) const { return slots_[static_cast<std::size_t>(index)].geometry; }

 private:
  void Release();
  struct Slot {
    dBodyID body = nullptr;
    dGeomID geometry = nullptr;
  };
  dWorldID world_ = nullptr;
  dSpaceID space_ = nullptr;
  dJointGroupID contactGroup_ = nullptr;
  // The engine's table: filled in order up to 10000, then the oldest slot
  // is made again.
  std::vector<Slot> slots_;
  int fill_ = 0;
  int cursor_ = 0;
};

// Both sides share ODE's one random generator (the iterative solver draws
// from it to order its constraints). A side that runs interleaved with the
// other keeps its own seed: Enter puts it in, Leave takes it back out.
struct SeedSlot {
  unsigned long seed = 0;
  void Enter() const { dRandSetSeed(seed); }
  void Leave() { seed = dRandGetSeed(); }
};

}  // namespace bench
