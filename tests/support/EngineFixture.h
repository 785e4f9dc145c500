// Every engine test starts from the state at load, with the scripted
// platform in place of the window system.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CapturedOutput.h"
#include "EngineReset.h"
#include "ScriptedPlatform.h"
#include "core/EngineState.h"

namespace corvane::testing {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A second start within one test: the state at load and a fresh platform
  // with an empty record.
  void StartOver() {
    ResetEngine(&os);
    os = ScriptedPlatform{};
  }

  ScriptedPlatform os;
};

}  // namespace corvane::testing
