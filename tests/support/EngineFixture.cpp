/*
 * Connects each test's own scripted platform to the engine and captures output, flushing stdio
 * first so that text buffered earlier stays out of the capture.
 */
#include "EngineFixture.h"

#include <cstdio>

namespace corvane::testing {

void EngineFixture::SetUp() { ResetEngine(&os); }

// `os` dies with the fixture, so the engine must not keep its address.
void EngineFixture::TearDown() { Engine().platform = nullptr; }

void EngineFixture::BeginCapture(bool standardOutput) {
  std::fflush(nullptr);
  if (standardOutput) {
    ::testing::internal::CaptureStdout();
  } else {
    ::testing::internal::CaptureStderr();
  }
}

std::string EngineFixture::EndCapture(bool standardOutput) {
  std::fflush(nullptr);
  return standardOutput ? ::testing::internal::GetCapturedStdout() : ::testing::internal::GetCapturedStderr();
}

}  // namespace corvane::testing
