#include "ProgressReport.h"

#include <algorithm>
#include <cinttypes>

#include "DropSchedule.h"

namespace cv01 {
namespace {

// Boxes added since the first second before the frame times are compared.
constexpr double kBoxesForGrowth = 100;

}  // namespace

void ProgressReport::RunStarted(int32_t spawnCount, Clock::time_point now) {
  runStart_ = lastLine_ = now;
  frames_ = framesAtLastLine_ = 0;
  haveEarly_ = false;
  // The run's first box brings the count to spawnCount + 1; only a run that
  // reaches the stop count exactly stops by itself.
  stopsByItself_ = spawnCount + 1 <= kStopSpawnCount;
}

void ProgressReport::Frame(int32_t spawnCount, int32_t framesSinceSpawn, Clock::time_point now) {
  frames_ += 1;
  const double sinceLine = std::chrono::duration<double>(now - lastLine_).count();
  if (sinceLine < 1.0) {
    return;
  }
  const double elapsed = std::chrono::duration<double>(now - runStart_).count();
  const double frameTime = sinceLine / static_cast<double>(std::max<int64_t>(1, frames_ - framesAtLastLine_));
  const double boxes = spawnCount;
  if (!haveEarly_) {
    haveEarly_ = true;
    earlyFrameTime_ = frameTime;
    earlyBoxes_ = boxes;
  }
  lastLine_ = now;
  framesAtLastLine_ = frames_;

  char text[200];
  if (stopsByItself_ && spawnCount < kStopSpawnCount) {
    // Frames to the next box, then 55 for each box still to come; each
    // later box adds `growth` seconds to every frame, once the pile has
    // grown enough for the difference to be more than noise.
    const double grownBy = boxes - earlyBoxes_;
    const double growth = grownBy >= kBoxesForGrowth ? std::max(0.0, (frameTime - earlyFrameTime_) / grownBy) : 0.0;
    const double boxesLeft = kStopSpawnCount - spawnCount;
    const double framesToNext = kFramesPerSpawn - framesSinceSpawn;
    const double left = framesToNext * frameTime + (boxesLeft - 1) * kFramesPerSpawn * frameTime +
                        kFramesPerSpawn * growth * (boxesLeft - 1) * boxesLeft / 2.0;
    std::snprintf(text, sizeof text, "CV01: box %d of %d, frame %" PRId64 ", %s elapsed, about %s left", spawnCount,
                  kStopSpawnCount, frames_, Duration(elapsed).c_str(), Duration(left).c_str());
  } else {
    std::snprintf(text, sizeof text,
                  "CV01: box %d (past %d: this run ends only when the engine window is closed), frame %" PRId64
                  ", %s elapsed",
                  spawnCount, kStopSpawnCount, frames_, Duration(elapsed).c_str());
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
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

}  // namespace cv01
