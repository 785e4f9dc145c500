// Progress of long runs without the form (CV01 --press): one line on standard
// error at most once a second, "CV01: box 153 of 2000, frame 8360, 0:42
// elapsed, about 12:30 left", and one line when a run ends. Standard output,
// which carries the engine's trace, is never written.
//
// The estimate comes from every frame measured so far in the run: a frame
// costs more the more boxes are in the pile, and FrameCostModel sums that
// cost over the frames and boxes still to come. Until it has enough to go on
// the line says "estimating the time left".
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FrameCostModel.h"

namespace cv01 {

class ProgressReport {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressReport(std::FILE* out = stderr) : out_(out) {}

  // A run begins with `spawnCount` spawns made since the program started.
  void RunStarted(int32_t spawnCount, Clock::time_point now);
  // One frame has run; writes a line when a second has passed since the last.
  void Frame(int32_t spawnCount, int32_t framesSinceSpawn, Clock::time_point now);
  // The run has returned.
  void RunEnded(int32_t spawnCount, Clock::time_point now);

  // "m:ss", or "h:mm:ss" from an hour on.
  static std::string Duration(double seconds);

 private:
  void Write(const std::string& line);

  std::FILE* out_;
  Clock::time_point runStart_;
  Clock::time_point lastLine_;
  Clock::time_point lastFrame_;
  int64_t frames_ = 0;
  bool stopsByItself_ = false;
  FrameCostModel cost_;
};

}  // namespace cv01
