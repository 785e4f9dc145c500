// What a piece of a test writes on standard output and standard error. The
// capture is GoogleTest's own (it redirects the descriptors, so that what C
// stdio, iostreams and the libraries below them write is all caught); the
// tests reach it only through these functions.
//
// One capture of each stream at a time: a body may capture the other stream,
// never the one it is captured on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace corvane::testing {

// Both streams as one body wrote them.
struct CapturedOutput {
  std::string out;
  std::string err;
};

namespace capture_detail {

// Captures one stream from its construction to Take(); a body that leaves
// by an exception still gives the stream back.
class Capture {
 public:
  explicit Capture(bool standardOutput) : standardOutput_(standardOutput) {
    std::fflush(nullptr);
    if (standardOutput_) {
      ::testing::internal::CaptureStdout();
    } else {
      ::testing::internal::CaptureStderr();
    }
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() {
    if (!taken_) Take();
  }
  std::string Take() {
    taken_ = true;
    std::fflush(nullptr);
    return standardOutput_ ? ::testing::internal::GetCapturedStdout() : ::testing::internal::GetCapturedStderr();
  }

 private:
  bool standardOutput_;
  bool taken_ = false;
};

}  // namespace capture_detail

// Standard output written while `body` runs.
template <typename Body>
std::string StdoutOf(Body&& body) {
  capture_detail::Capture out(true);
  body();
  return out.Take();
}

// Standard error written while `body` runs.
template <typename Body>
std::string StderrOf(Body&& body) {
  capture_detail::Capture err(false);
  body();
  return err.Take();
}

// Standard output and standard error written while `body` runs.
template <typename Body>
CapturedOutput OutputOf(Body&& body) {
  capture_detail::Capture out(true);
  capture_detail::Capture err(false);
  body();
  CapturedOutput written;
  written.err = err.Take();
  written.out = out.Take();
  return written;
}

}  // namespace corvane::testing
