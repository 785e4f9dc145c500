// The physics world, its hash collision space, the contact group and the
// ground; fixed stepping with the near-pair callback; the presentation of
// the physics library's reports.
#pragma once

#include <ode/ode.h>

#include <cstdarg>
#include <cstdint>

namespace corvane::physics {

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

std::int32_t InitPhysics();
std::int32_t CreateGround();
std::int32_t SimulationStep(std::int32_t pause);

// True once cvInitPhysics has made a world (spawning and stepping need it).
bool HasScene();

// Destroys the world, the space and the contact group with every body and
// geometry in them, and empties the object table; HasScene() is then false.
void ReleaseScene();

// Installs the report hooks and, unless the host has set its own, an
// allocator for the physics library that ends the process with one line
// when memory runs out; called before any call into the physics library,
// with the export making it (named in that line).
void InstallReportHooks(const char* exportName = "CorvaneEngine");

// The physics library's fatal report: a box captioned "Corvane Engine Error!! N" whose text is the
// library's message (which check failed, and where), then abort.
[[noreturn]] void FatalReport(int number, const char* message, va_list args);
// The physics library's notices: written to standard error.
void MessageReport(int number, const char* message, va_list args);

void NearPairCallback(void* data, dGeomID a, dGeomID b);

// Scales the forces added to a body for the next step down to
// kMaxAcceleration times its mass, saying so once per world.
void LimitPendingForces();

// Keeps every object's position and rotation before the world step.
void KeepPosesBeforeStep();

// Stops every object that a step carried beyond kWorldLimit along an axis
// (it is put back at the limit) or past kMaxSpeed or kMaxSpin: at rest and
// disabled, said once per world. An object the step left with a motion or
// pose that is not finite, or a rotation that is not a unit quaternion, is
// put back at the pose KeepPosesBeforeStep kept, at rest and disabled.
void StopRunawayBodies();

}  // namespace corvane::physics
