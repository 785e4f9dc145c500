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

std::int32_t InitPhysics();
std::int32_t CreateGround();
std::int32_t SimulationStep(std::int32_t pause);

// True once cvInitPhysics has made a world (spawning and stepping need it).
bool HasScene();

// Installs the report hooks; called before any call into the physics library.
void InstallReportHooks();

// The physics library's fatal report: a box captioned "Corvane Engine Error!! N", then abort.
[[noreturn]] void FatalReport(int number, const char* message, va_list args);
// The physics library's notices: written to standard error.
void MessageReport(int number, const char* message, va_list args);

void NearPairCallback(void* data, dGeomID a, dGeomID b);

}  // namespace corvane::physics
