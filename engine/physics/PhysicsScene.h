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

// The world step's working memory (the solver's rows, by far the largest
// block the physics library asks for): the C library's, and a block that
// cannot be had makes the step fail instead of the process.
extern const dWorldStepMemoryFunctionsInfo kStepMemory;

// Past this many ground planes cvCreateGround says what each further one
// costs.
constexpr std::int32_t kQuietGroundPlanes = 16;

// How far from the origin, along each axis, an object may be. The collision
// space numbers its cells with 32-bit integers, and its finest cells are
// 1/8 wide: a geometry much beyond 2.6e8 would overflow them.
constexpr dReal kWorldLimit = 1e8;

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

// The physics library's fatal report: a box captioned "Corvane Engine Error!! N", then abort.
[[noreturn]] void FatalReport(int number, const char* message, va_list args);
// The physics library's notices: written to standard error.
void MessageReport(int number, const char* message, va_list args);

void NearPairCallback(void* data, dGeomID a, dGeomID b);

// Stops every object that a step carried beyond kWorldLimit along an axis:
// it is put back at the limit, at rest and disabled.
void StopEscapedBodies();

}  // namespace corvane::physics
