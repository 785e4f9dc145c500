/*
 * Lends the test's own platform double to the engine, and detaches it before the fixture destroys
 * it.
 */
#include "EngineFixture.h"

namespace corvane::testing {

void EngineFixture::SetUp() { ResetEngine(&os); }

void EngineFixture::TearDown() { Engine().platform = nullptr; }

}  // namespace corvane::testing
