// Runs a program as a child process with a time limit (and, when asked, a
// limit on its address space), for the tests that drive a program of their
// own: CV01 itself, or a run that must not take the test process with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

struct ChildResult {
  bool timedOut = false;
  int exitCode = -1;  // -1 when it was ended by a signal
  int signal = 0;     // the signal that ended it, if any
  std::string output;
  std::string errors;
};

// `environment` changes the test's own environment: a value sets a
// variable, std::nullopt removes it. A child still running at the time
// limit is killed. `addressSpaceBytes`, when not 0, limits the child's
// address space (RLIMIT_AS).
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment,
                     const std::string& workingDirectory, std::chrono::seconds timeLimit,
                     std::uint64_t addressSpaceBytes = 0);

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace corvane::testing
