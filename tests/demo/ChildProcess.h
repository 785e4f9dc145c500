// Runs a program as a child process with a time limit, for the tests that
// drive CV01 itself.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cv01::test {

struct ChildResult {
  bool timedOut = false;
  int exitCode = -1;  // -1 when it was ended by a signal
  std::string output;
  std::string errors;
};

// `environment` changes the test's own environment: a value sets a
// variable, std::nullopt removes it. A child still running at the time
// limit is killed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment,
                     const std::string& workingDirectory, std::chrono::seconds timeLimit);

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

}  // namespace cv01::test
