// Resting scenes for the drawing and memory benchmarks, placed directly on
// the ground with cvCreateObj: objects lie in layers of 6 by 20 on a block
// centred on the origin (cells 1.1 long in x and 0.32 wide in y, layers 0.2
// high), each object 0.2 high and touching the layer below, so that nothing
// overlaps and nothing needs stepping. Boxes have the demo's sizes (length
// from the demo generator, 0.2 by 0.2) and a small turn about z; the mixed set
// cycles box, sphere (diameter 0.2), capsule (radius 0.1, lying along x).
#pragma once

#include <ode/ode.h>

#include <vector>

#include "Worlds.h"

namespace bench {

enum class SceneKind { kBoxes, kMixed };

const char* SceneName(SceneKind kind);

// Spawns `count` objects into `world` (which must be created).
void BuildRestingScene(World& world, SceneKind kind, int count);

// The first geometry of every filled slot of the engine's object table, in
// table order (what cvDrawObjs draws).
std::vector<dGeomID> EngineGeometries();

}  // namespace bench
