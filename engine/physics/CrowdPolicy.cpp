/*
 * Keeps the running counts in scene.crowd and decides from them how hard the collision pass works
 * on pairs of objects. BeginCrowdPass picks the phase for the coming pass, and AdmitObjectPair
 * then counts each pair it is handed and grants it a number of points. KeepObjectContacts thins
 * and adjusts the contacts found, and EndCrowdPass hands the totals to the next decision.
 * BoundCrowdSpeeds runs after the world's step and must see the same phase.
 */
#include "physics/CrowdPolicy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "physics/PhysicsScene.h"

namespace corvane::physics {

namespace {

// Reads back the slot index that CreateObj stored in the body's data pointer, so it needs a body
// made there.
int SlotOf(dBodyID body) { return static_cast<int>(reinterpret_cast<std::intptr_t>(dBodyGetData(body))); }

// Two count arrays take turns by the parity of passes, so last pass's counts stay readable while
// this pass's grow.
std::int32_t* PairsThisPass(PhysicsScene& scene) { return scene.crowd.pairsOfObject[scene.crowd.passes % 2]; }
const std::int32_t* PairsLastPass(const PhysicsScene& scene) {
  return scene.crowd.pairsOfObject[(scene.crowd.passes + 1) % 2];
}

// A pair's draw in this pass: the same pair draws differently in every
// pass, and the same calls give the same draws in every process.
std::uint32_t Draw(int slotA, int slotB, std::uint32_t pass) {
  // The two slots have different multipliers, so (a, b) and (b, a) draw differently. The result
  // lies in 0..65535.
  std::uint32_t h = std::uint32_t(slotA) * 2654435761u ^ std::uint32_t(slotB) * 2246822519u ^ pass * 3266489917u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return h & 0xffffu;
}

double SquaredDistance(const dContactGeom& a, const dContactGeom& b) {
  const double dx = double(a.pos[0]) - double(b.pos[0]);
  const double dy = double(a.pos[1]) - double(b.pos[1]);
  const double dz = double(a.pos[2]) - double(b.pos[2]);
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void ResetCrowd(PhysicsScene& scene) { scene.crowd = CrowdCounts{}; }

void BeginCrowdPass(PhysicsScene& scene, std::int32_t objectCount) {
  CrowdCounts& crowd = scene.crowd;
  const std::int64_t objects = objectCount;
  const CrowdPhase before = crowd.phase;
  if (crowd.phase == CrowdPhase::kNone) {
    // With 100 objects the crowd starts at 3201 pairs, but line by line it stays crowded until
    // 1600 or fewer: the gap stops the phase from flickering.
    if (crowd.pairsLastStep > kCrowdedPairsPerObject * objects) crowd.phase = CrowdPhase::kCrowded;
  } else if (crowd.clippedLastStep == 0 && crowd.deepLastStep * kDeepContactsEvery <= objects) {
    // With 250 objects, up to 2 deep contacts are let through (2 * 100 <= 250); 3 keep the policy
    // on.
    crowd.phase = CrowdPhase::kNone;
  } else if (crowd.phase == CrowdPhase::kThinning && crowd.passes - crowd.thinningSince >= kMostThinningPasses) {
    crowd.phase = CrowdPhase::kNone;
  } else {
    crowd.phase = crowd.pairsLastStep > kThinnedPairsPerObject * objects ? CrowdPhase::kCrowded : CrowdPhase::kThinning;
    // Set only on entering the phase, so falling back to crowded and thinning again starts a new
    // count.
    if (crowd.phase == CrowdPhase::kThinning && before != CrowdPhase::kThinning) crowd.thinningSince = crowd.passes;
  }
  // Ordinary and thinning passes share the usual correcting speed, so the world is touched only
  // when crowding begins or ends.
  if (crowd.phase != before && (crowd.phase == CrowdPhase::kCrowded || before == CrowdPhase::kCrowded)) {
    dWorldSetContactMaxCorrectingVel(
        scene.world, dReal(crowd.phase == CrowdPhase::kCrowded ? kCrowdCorrectingVel : kContactMaxCorrectingVel));
  }

  // Swaps the two count arrays, so it must come before the fill; otherwise last pass's counts
  // would be wiped.
  crowd.passes += 1;
  std::fill(PairsThisPass(scene), PairsThisPass(scene) + objectCount, 0);
  if (crowd.phase == CrowdPhase::kCrowded) std::fill(crowd.jointsOfObject, crowd.jointsOfObject + objectCount, 0);
  crowd.pairsThisStep = 0;
  crowd.deepThisStep = 0;
}

void EndCrowdPass(PhysicsScene& scene) {
  CrowdCounts& crowd = scene.crowd;
  crowd.pairsLastStep = crowd.pairsThisStep;
  crowd.deepLastStep = crowd.deepThisStep;
  crowd.clippedLastStep = scene.clippedPairsThisStep;
}

int AdmitObjectPair(PhysicsScene& scene, dBodyID a, dBodyID b) {
  CrowdCounts& crowd = scene.crowd;
  const int slotA = SlotOf(a);
  const int slotB = SlotOf(b);
  // Counted before the pair can be set aside, so the next phase decision sees the full load.
  crowd.pairsThisStep += 1;
  PairsThisPass(scene)[slotA] += 1;
  PairsThisPass(scene)[slotB] += 1;
  if (crowd.phase != CrowdPhase::kCrowded) return kMaxContactsPerPair;

  // The busier object sets the odds: with 16 pairs the limit is 65536 * 4 / 16 = 16384, so one
  // draw in four passes and about 4 pairs remain.
  const std::int32_t most = std::max(PairsLastPass(scene)[slotA], PairsLastPass(scene)[slotB]);
  if (most > kSharedPairsPerObject &&
      double(Draw(slotA, slotB, crowd.passes)) >= 65536.0 * kSharedPairsPerObject / most) {
    return 0;
  }
  // Tested before this pair's contacts are added, so an object with 7 joints can still end at 9.
  if (crowd.jointsOfObject[slotA] >= kCrowdJointsPerObject || crowd.jointsOfObject[slotB] >= kCrowdJointsPerObject) {
    return 0;
  }
  return kCrowdPointsPerPair;
}

int KeepObjectContacts(PhysicsScene& scene, dBodyID a, dBodyID b, dContact* contacts, int count, int kept) {
  CrowdCounts& crowd = scene.crowd;
  if (count > kept) {
    int deepest = 0;
    for (int i = 1; i < count; ++i) {
      if (contacts[i].geom.depth > contacts[deepest].geom.depth) deepest = i;
    }
    // Reorders the caller's array in place: the kept contacts always fill its front.
    std::swap(contacts[0], contacts[deepest]);
    for (int next = 1; next < kept; ++next) {
      int farthest = next;
      // Starts below zero so that a point lying exactly on a kept one can still be chosen.
      double farthestDistance = -1.0;
      for (int i = next; i < count; ++i) {
        double nearest = SquaredDistance(contacts[i].geom, contacts[0].geom);
        for (int k = 1; k < next; ++k) nearest = std::min(nearest, SquaredDistance(contacts[i].geom, contacts[k].geom));
        if (nearest > farthestDistance) {
          farthestDistance = nearest;
          farthest = i;
        }
      }
      std::swap(contacts[next], contacts[farthest]);
    }
    count = kept;
  }
  // An ordinary pass's deep contacts are never asked for: the next pass
  // decides from its pairs alone whether the world has become crowded.
  if (crowd.phase == CrowdPhase::kNone) return count;
  for (int i = 0; i < count; ++i) {
    // Only contacts that were kept are counted as deep.
    if (contacts[i].geom.depth > kOverlapDepth) crowd.deepThisStep += 1;
    contacts[i].surface.mu = 0;
  }
  if (crowd.phase == CrowdPhase::kCrowded) {
    crowd.jointsOfObject[SlotOf(a)] += count;
    crowd.jointsOfObject[SlotOf(b)] += count;
  }
  return count;
}

void BoundCrowdSpeeds(const PhysicsScene& scene, const ObjectTable& table) {
  if (scene.crowd.phase == CrowdPhase::kNone) return;
  const double rise = scene.crowd.phase == CrowdPhase::kThinning ? kThinningRiseSpeed : kCrowdMaxSpeed;
  for (int i = 0; i < table.fillCount; ++i) {
    const dBodyID body = table.slots[i].body;
    if (body == nullptr) continue;
    const dReal* v = dBodyGetLinearVel(body);
    const double speed = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (speed > kCrowdMaxSpeed) {
      const double scale = kCrowdMaxSpeed / speed;
      dBodySetLinearVel(body, dReal(v[0] * scale), dReal(v[1] * scale), dReal(v[2] * scale));
    }
    // ODE returns a pointer into the body, so v[2] is already the scaled value: (3, 0, 4) becomes
    // (0.6, 0, 0.8), then thinning cuts the rise to 0.05. Falling is not cut here.
    if (v[2] > rise) dBodySetLinearVel(body, v[0], v[1], dReal(rise));
  }
}

}  // namespace corvane::physics
