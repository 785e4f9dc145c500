#include "FrameCostModel.h"

#include <algorithm>
#include <cmath>

#include "DropSchedule.h"

namespace cv01 {
namespace {

// Box counts that must have been measured before the line is drawn.
constexpr int32_t kCountsForEstimate = 10;

}  // namespace

FrameCostModel::FrameCostModel() : counts_(kStopSpawnCount + 1) {}

void FrameCostModel::Reset() {
  std::fill(counts_.begin(), counts_.end(), Count{});
  lowest_ = 0;
  highest_ = -1;
}

void FrameCostModel::Add(int32_t boxes, double seconds) {
  if (boxes < 0 || boxes > kStopSpawnCount || !(seconds >= 0)) {
    return;
  }
  Count& count = counts_[static_cast<std::size_t>(boxes)];
  count.frames += 1;
  count.seconds += seconds;
  if (highest_ < lowest_) {
    lowest_ = highest_ = boxes;
  } else {
    lowest_ = std::min(lowest_, boxes);
    highest_ = std::max(highest_, boxes);
  }
}

bool FrameCostModel::Ready() const { return highest_ - lowest_ + 1 >= kCountsForEstimate; }

FrameCostModel::Line FrameCostModel::Fit() const {
  const int32_t from = lowest_;
  // Weighted least squares of time per frame against box count, in
  // coordinates centred on the mean count for a well-conditioned sum.
  double frames = 0, sumX = 0, sumY = 0;
  for (int32_t boxes = from; boxes <= highest_; ++boxes) {
    const Count& count = counts_[static_cast<std::size_t>(boxes)];
    frames += count.frames;
    sumX += count.frames * boxes;
    sumY += count.seconds;
  }
  Line line;
  if (frames <= 0) return line;
  const double meanX = sumX / frames;
  const double meanY = sumY / frames;
  double sxx = 0, sxy = 0;
  for (int32_t boxes = from; boxes <= highest_; ++boxes) {
    const Count& count = counts_[static_cast<std::size_t>(boxes)];
    if (count.frames <= 0) continue;
    const double dx = boxes - meanX;
    const double y = count.seconds / count.frames;
    sxx += count.frames * dx * dx;
    sxy += count.frames * dx * (y - meanY);
  }
  // A pile does not make frames cheaper: a falling line is noise.
  line.perBox = sxx > 0 ? std::max(0.0, sxy / sxx) : 0.0;
  line.base = meanY - line.perBox * meanX;
  return line;
}

double FrameCostModel::SecondsLeft(int32_t boxes, int32_t framesSinceSpawn) const {
  if (boxes >= kStopSpawnCount) {
    return 0;  // the frame that dropped the last box was the run's last
  }
  const Line line = Fit();
  const auto frameAt = [&](double count) { return std::max(0.0, line.base + line.perBox * count); };
  const double framesAtThisCount = std::max(0, kFramesPerSpawn - 1 - framesSinceSpawn);
  double left = framesAtThisCount * frameAt(boxes);
  for (int32_t later = boxes + 1; later < kStopSpawnCount; ++later) {
    left += kFramesPerSpawn * frameAt(later);
  }
  left += frameAt(kStopSpawnCount);
  return left;
}

}  // namespace cv01
