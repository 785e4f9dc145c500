/*
 * Places each object by arithmetic on its index and spawns it through the World interface, so
 * either physics side can be filled. The geometry listing reads the engine's own table instead, so
 * a RawWorld's objects don't appear there.
 */
#include "Scenes.h"

#include "UniformRandom.h"
#include "core/EngineState.h"

namespace bench {

namespace {
constexpr int kColumns = 6;
constexpr int kRows = 20;
constexpr float kCellX = 1.1F;
// Leaves room for the turn: a box 1.0 long turned by 0.1 spans about 0.30 in y.
constexpr float kCellY = 0.32F;
constexpr float kLayer = 0.2F;
constexpr float kHalfPi = 1.5707964F;
}  // namespace

const char* SceneName(SceneKind kind) { return kind == SceneKind::kBoxes ? "boxes" : "mixed"; }

void BuildRestingScene(World& world, SceneKind kind, int count) {
  cv01::UniformRandom random;
  for (int i = 0; i < count; ++i) {
    // 120 objects fill a layer: object 120 starts layer 1 in cell 0, at x -2.75, y -3.04, z 0.3.
    const int layer = i / (kColumns * kRows);
    const int cell = i % (kColumns * kRows);
    const float x = (static_cast<float>(cell % kColumns) - 0.5F * (kColumns - 1)) * kCellX;
    const float y = (static_cast<float>(cell / kColumns) - 0.5F * (kRows - 1)) * kCellY;
    const float z = 0.5F * kLayer + kLayer * static_cast<float>(layer);
    // Both numbers are drawn for every shape, even unused, so box i gets the same size and turn in
    // either kind of scene.
    const float r1 = random.Next();
    const float r2 = random.Next();
    const int shape = kind == SceneKind::kBoxes ? 0 : i % 3;
    switch (shape) {
      case 0:  // a box of the demo's sizes, turned by up to 0.1 about z
        world.Spawn(0, x, y, z, 0.0F, 0.0F, 1.0F, (r1 - 0.5F) * 0.2F, 0.05F + 0.95F * r2, 0.2F, 0.2F);
        break;
      case 1: world.Spawn(1, x, y, z, 0.0F, 0.0F, 1.0F, 0.0F, 0.2F, 0.2F, 0.2F); break;
      default:  // the capsule's axis (body z) turned onto x
        world.Spawn(2, x, y, z, 0.0F, 1.0F, 0.0F, kHalfPi, 0.2F, 0.8F * r2, 0.0F);
        break;
    }
  }
}

std::vector<dGeomID> EngineGeometries() {
  const corvane::physics::ObjectTable& table = corvane::Engine().objects;
  std::vector<dGeomID> geometries;
  for (int i = 0; i < table.fillCount; ++i) {
    // Slots without a geometry are skipped, so a position in the result need not equal the slot
    // index.
    if (table.slots[i].geometry[0] != nullptr) geometries.push_back(table.slots[i].geometry[0]);
  }
  return geometries;
}

}  // namespace bench
