// How the collision pass treats objects crowded on top of each other.
//
// Objects spawned at one point overlap pairwise: every pair asks for its
// contacts, the budget (kContactBudget) is spent on the first pairs the
// space hands over, and the solver works through all of the budget's
// joints in every step for hundreds of steps. Such a crowd pushes apart
// from the pairs tested first outwards and up, builds a tower, and the
// pairs never tested throw boxes high once they are. A world whose last
// collision pass met more than kCrowdedPairsPerObject pairs of objects for
// each object is crowded; ordinary scenes stay far below (a heap of
// objects at rest, or lying in touching layers, meets a few pairs an
// object: a pair for each neighbour whose bounding box touches). While
// crowded:
//   - each object gets a fair share of its pairs, a different one each
//     step (about kSharedPairsPerObject of them, and no more once it has
//     kCrowdJointsPerObject joints), so that every overlap is pushed at now
//     and then and none is left to the end;
//   - a pair of objects gets kCrowdPointsPerPair of its points, the
//     deepest and the one farthest from it;
//   - contacts between objects are frictionless, so that the crowd spreads
//     out over the ground instead of building a tower;
//   - overlaps are pushed apart at up to kCrowdCorrectingVel;
//   - after the step no object moves faster than kCrowdMaxSpeed.
// Once the last pass met no more than kThinnedPairsPerObject pairs an
// object, the crowd is thinning out: every pair is tested in full again
// (still frictionless), overlaps are pushed apart at the world's usual
// speed, and no object leaves a step rising faster than kThinningRiseSpeed.
// The world is no longer crowded once the last pass left no pair untested
// and found at most one contact between objects deeper than kOverlapDepth
// for every kDeepContactsEvery objects, or once it has been thinning out
// for kMostThinningPasses passes (a frictionless heap may keep sliding):
// from then on every step is an ordinary one, with the world's own
// settings, bit for bit as without this policy. The counts it keeps in
// ordinary steps change nothing in them.
#pragma once

#include <ode/ode.h>

#include <cstdint>

#include "physics/PhysicsScene.h"

namespace corvane::physics {

constexpr std::int64_t kCrowdedPairsPerObject = 32;
constexpr std::int64_t kThinnedPairsPerObject = 16;
constexpr std::int32_t kSharedPairsPerObject = 4;
constexpr std::int32_t kCrowdJointsPerObject = 8;
constexpr int kCrowdPointsPerPair = 2;
constexpr float kCrowdCorrectingVel = 0.3f;
constexpr double kCrowdMaxSpeed = 1.0;
constexpr double kThinningRiseSpeed = 0.05;
constexpr dReal kOverlapDepth = dReal(0.02f);
constexpr std::int64_t kDeepContactsEvery = 100;
constexpr std::uint32_t kMostThinningPasses = 250;

// Before a collision pass: decides from the last pass whether the world is
// crowded, thinning out or neither, and sets the world's correcting speed
// to match.
void BeginCrowdPass(PhysicsScene& scene, std::int32_t objectCount);

// After the collision pass: its counts become the last pass's.
void EndCrowdPass(PhysicsScene& scene);

// For a pair of objects (not the ground) met by the pass: counts it and
// says how many of its points it gets in this pass (0: set aside, not
// tested).
int AdmitObjectPair(PhysicsScene& scene, dBodyID a, dBodyID b);

// Keeps `kept` of the `count` points of a pair of objects (the deepest and
// those farthest from the points kept before them), and outside ordinary
// passes gives them the crowd's surface and counts them. Returns how many
// are kept.
int KeepObjectContacts(PhysicsScene& scene, dBodyID a, dBodyID b, dContact* contacts, int count, int kept);

// After a step of a crowded world: bounds every object's speed (and, while
// thinning out, its rise).
void BoundCrowdSpeeds(const PhysicsScene& scene, const ObjectTable& table);

// A new world starts uncrowded.
void ResetCrowd(PhysicsScene& scene);

}  // namespace corvane::physics
