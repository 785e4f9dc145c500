// The physics world, its hash collision space, the contact group and the
// ground; fixed stepping with the near-pair callback; the presentation of
// the physics library's reports.
#pragma once

#include <ode/ode.h>

#include <cstdarg>
#include <cstdint>

#include "physics/ObjectTable.h"

namespace corvane {

// The contact budget: the most contact joints one step makes between
// objects. Once a step's collision pass has made this many, it tests no
// further pairs of objects in that step (a pair that would pass the budget
// gets only the points left), and one line on standard error, at most once
// a second, names the pairs left out. Pairs with a ground plane are always
// tested, in full, so the ground holds (their joints come on top).
// No ordinary scene comes near it (the benchmark's "settled piles" row gives
// the most joints a step of the densest, 10000 boxes lying in touching
// layers). Objects spawned on top of each other overlap pairwise, and
// without a bound their joints grow with the square of their number (the
// crowding tests hold such a step's memory far below a gibibyte). The
// solver's time grows with the joints, so the budget is not much larger
// than the densest ordinary scene needs. Such a crowd
// is handled apart once it is seen (physics/CrowdPolicy.h): its pairs are
// shared out far below the budget until the objects are pushed apart.
constexpr std::int32_t kContactBudget = 100000;

// Where a world stands with objects crowded on top of each other
// (physics/CrowdPolicy.h): not crowded (every ordinary scene), crowded
// (each object gets a share of its pairs) or thinning out (every pair
// tested again, the last overlaps pushed apart gently).
enum class CrowdPhase : std::int32_t { kNone, kCrowded, kThinning };

}  // namespace corvane

namespace corvane::physics {

// The crowd policy's counts (physics/CrowdPolicy.h): the collision passes
// made in this world, pairs of objects met (in all and by each object's
// slot) and contacts between objects deeper than an overlap the policy lets
// pass, in the current pass and the one before, and the joints each object
// got in the current pass while crowded.
struct CrowdCounts {
  CrowdPhase phase = CrowdPhase::kNone;
  std::uint32_t passes = 0;
  std::uint32_t thinningSince = 0;  // the pass that began thinning out
  std::int64_t pairsThisStep = 0;
  std::int64_t pairsLastStep = 0;
  std::int64_t deepThisStep = 0;
  std::int64_t deepLastStep = 0;
  std::int64_t clippedLastStep = 0;
  std::int32_t pairsOfObject[2][kObjectCapacity] = {};  // [passes % 2]: this pass's; the other: the last
  std::int32_t jointsOfObject[kObjectCapacity] = {};
};

// The scene's state: the world, its space and contact group, and what the
// steps keep between them.
struct PhysicsScene {
  dWorldID world = nullptr;
  dSpaceID space = nullptr;
  dJointGroupID contactGroup = nullptr;
  bool reportHooksInstalled = false;
  // The export calling into the physics library, named in the line that a
  // failed allocation of the library writes.
  const char* callingExport = "CorvaneEngine";
  // The contact budget: joints made and pairs left untested by the
  // collision pass of the current step, and when the last note about a
  // clipped step went out (monotonic nanoseconds; -1 for never).
  std::int32_t contactBudget = kContactBudget;  // tests may lower it
  std::int32_t contactsThisStep = 0;
  std::int64_t clippedPairsThisStep = 0;
  std::int64_t lastClipNoteNs = -1;
  // A force has been added since the last step advanced the world: only
  // then are the pending forces checked before the step.
  bool forcesPending = false;
  // Ground planes added to the current world.
  std::int32_t groundPlanes = 0;
  // Whether a body stopped, or forces scaled down, in this world has been said.
  bool runawayNoted = false;
  // Every slot's position and quaternion (w, x, y, z) as the current step
  // found them: where a body that the step could not carry is put back.
  dReal poseBeforeStep[kObjectCapacity][7] = {};
  CrowdCounts crowd;
};

// Every physics value of the engine is a 32-bit float widened for the library.
constexpr dReal kStepSize = dReal(0.02f);
constexpr int kMaxContactsPerPair = 8;
// The fastest the solver pushes overlapping objects apart (outside a crowd:
// physics/CrowdPolicy.h).
constexpr float kContactMaxCorrectingVel = 0.1f;

// The world step's working memory (the solver's rows, by far the largest
// block the physics library asks for): the C library's, and a block that
// cannot be had makes the step fail instead of the process.
extern const dWorldStepMemoryFunctionsInfo kStepMemory;

// The most ground planes a world takes. The planes all lie at z = 0 and
// add nothing but work: each is tested against every object in every step,
// and each gives an object on the ground its contacts once more, so a
// step's cost grows with them (the benchmark's "planes" section measures
// it against one plane). Past this many, cvCreateGround is refused, so no
// sequence of calls makes a step cost more than about this many one-plane
// steps.
constexpr std::int32_t kMaxGroundPlanes = 4;

// How far from the origin, along each axis, an object may be. The collision
// space numbers its cells through single-precision floats, exact only up to
// 2^24, and its finest cells are 1/8 wide: a small geometry beyond 2^21
// (2.1e6) stops the process. At 1e6 a float still resolves 1/16.
constexpr dReal kWorldLimit = 1e6;

// The fastest an object may move and spin. A body the solver drives past
// either (a light body pushed hard, a tiny one in a stiff contact) grows
// without bound within a few steps until its rotation can no longer be
// normalised, which stops the process; it is stopped at rest first. Nothing
// ordinary comes near: a unit box dropped from 1e6 hits the ground at 1700.
constexpr double kMaxSpeed = 1e4;
constexpr double kMaxSpin = 1e4;
// The most spin the physics library turns a body by within one step (its
// own cap, applied before it turns the body's rotation).
constexpr double kMaxStepSpin = 4 * kMaxSpin;

// The most acceleration the forces added to a body for one step may give
// it (a force is accepted up to this many times the body's mass; forces
// added up past it are scaled down to it for the step, said once).
constexpr double kMaxAcceleration = 1e5;

std::int32_t InitPhysics(PhysicsScene& scene, ObjectTable& table);
std::int32_t CreateGround(PhysicsScene& scene);
std::int32_t SimulationStep(PhysicsScene& scene, const ObjectTable& table, std::int32_t pause);

// True once cvInitPhysics has made a world (spawning and stepping need it).
bool HasScene(const PhysicsScene& scene);

// Destroys the world, the space and the contact group with every body and
// geometry in them, and empties the object table; HasScene() is then false.
void ReleaseScene(PhysicsScene& scene, ObjectTable& table);

// Installs the report hooks and, unless the host has set its own, an
// allocator for the physics library that ends the process with one line
// when memory runs out; called before any call into the physics library,
// with the export making it (named in that line).
void InstallReportHooks(PhysicsScene& scene, const char* exportName = "CorvaneEngine");

// The physics library's fatal report: a box captioned "Corvane Engine Error!! N" whose text is the
// library's message (which check failed, and where), then abort.
[[noreturn]] void FatalReport(int number, const char* message, va_list args);
// The physics library's notices: written to standard error.
void MessageReport(int number, const char* message, va_list args);

// The collision pass's callback for a pair of geometries near each other;
// `data` is the PhysicsScene being stepped.
void NearPairCallback(void* data, dGeomID a, dGeomID b);

// Scales the forces added to a body for the next step down to
// kMaxAcceleration times its mass, saying so once per world.
void LimitPendingForces(PhysicsScene& scene, const ObjectTable& table);

// Keeps every object's position and rotation before the world step.
void KeepPosesBeforeStep(PhysicsScene& scene, const ObjectTable& table);

// Stops every object that a step carried beyond kWorldLimit along an axis
// (it is put back at the limit) or past kMaxSpeed or kMaxSpin: at rest and
// disabled, said once per world. An object the step left with a motion or
// pose that is not finite, or a rotation that is not a unit quaternion, is
// put back at the pose KeepPosesBeforeStep kept, at rest and disabled.
void StopRunawayBodies(PhysicsScene& scene, const ObjectTable& table);

}  // namespace corvane::physics
