// Progress of long runs without the form (CV01 --press): one line on standard
// error at most once a second, "CV01: box 153 of 2000, frame 8360, 0:42
// elapsed, about 12:30 left", and one line when a run ends. Standard output,
// which carries the engine's trace, is never written.
//
// The estimate assumes that a frame takes longer in proportion to the boxes
// in the pile (the physics grows with it): the time per frame measured in the
// first second and in the last one give that growth.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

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
  int64_t frames_ = 0;
  bool stopsByItself_ = false;
  // Seconds per frame and boxes, in the first measured second and since the
  // last line.
  bool haveEarly_ = false;
  double earlyFrameTime_ = 0;
  double earlyBoxes_ = 0;
  int64_t framesAtLastLine_ = 0;
};

}  // namespace cv01
