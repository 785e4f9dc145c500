/*
 * Turns the times its caller passes in into progress lines for one run after another. RunStarted
 * comes first, because it sets the times that the others measure from and empties the cost model;
 * each Frame then feeds the model and, when a line is due, asks it for the time left. RunEnded
 * closes with a summary.
 */
#include "ProgressReport.h"

#include <algorithm>
#include <cinttypes>

#include "DropSchedule.h"

namespace cv01 {

void ProgressReport::RunStarted(int32_t spawnCount, Clock::time_point now) {
  runStart_ = lastLine_ = lastFrame_ = now;
  frames_ = 0;
  cost_.Reset();
  // The run's first box brings the count to spawnCount + 1; only a run that
  // reaches the stop count exactly stops by itself.
  stopsByItself_ = spawnCount + 1 <= kStopSpawnCount;
}

void ProgressReport::Frame(int32_t spawnCount, int32_t framesSinceSpawn, Clock::time_point now) {
  frames_ += 1;
  // The first frame also holds the engine's start (the window, its
  // question): no measure of a frame.
  if (frames_ > 1) {
    // Frame is called between a frame's drawing and its physics, so this gap holds the previous
    // frame's physics and the current frame's drawing.
    cost_.Add(spawnCount, std::chrono::duration<double>(now - lastFrame_).count());
  }
  lastFrame_ = now;
  // Counted from the last line written, not in fixed ticks: with frames of 0.6 seconds a line
  // comes every second frame, 1.2 seconds apart.
  if (std::chrono::duration<double>(now - lastLine_).count() < 1.0) {
    return;
  }
  lastLine_ = now;
  const std::string elapsed = Duration(std::chrono::duration<double>(now - runStart_).count());

  char text[200];
  if (stopsByItself_) {
    // Negative means that the model has too little to go on, so the line says so instead of giving
    // a number.
    const double seconds = cost_.SecondsLeft(spawnCount, framesSinceSpawn);
    const std::string left = seconds >= 0 ? "about " + Duration(seconds) + " left" : "estimating the time left";
    std::snprintf(text, sizeof text, "CV01: box %d of %d, frame %" PRId64 ", %s elapsed, %s", spawnCount,
                  kStopSpawnCount, frames_, elapsed.c_str(), left.c_str());
  } else {
    std::snprintf(text, sizeof text,
                  "CV01: box %d (past %d: this run ends only when the engine window is closed), frame %" PRId64
                  ", %s elapsed",
                  spawnCount, kStopSpawnCount, frames_, elapsed.c_str());
  }
  Write(text);
}

void ProgressReport::RunEnded(int32_t spawnCount, Clock::time_point now) {
  const double elapsed = std::chrono::duration<double>(now - runStart_).count();
  char text[160];
  std::snprintf(text, sizeof text, "CV01: run ended at box %d, frame %" PRId64 ", after %s", spawnCount, frames_,
                Duration(elapsed).c_str());
  Write(text);
}

std::string ProgressReport::Duration(double seconds) {
  // Adding a half before the cut rounds to the nearest second: 59.6 becomes 60 and reads 1:00,
  // while 3725 reads 1:02:05.
  const auto whole = static_cast<int64_t>(std::max(0.0, seconds) + 0.5);
  char text[40];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", whole / 3600, static_cast<int>(whole / 60 % 60),
                  static_cast<int>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
  }
  return text;
}

void ProgressReport::Write(const std::string& line) {
  // Flushed line by line, so that progress shows at once even if the stream is buffered.
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

}  // namespace cv01
