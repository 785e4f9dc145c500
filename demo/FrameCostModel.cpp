#include "FrameCostModel.h"

#include <algorithm>
#include <cmath>

#include "DropSchedule.h"

namespace cv01 {
namespace {

// Box counts that must have been measured before the line is drawn.
constexpr int32_t kCountsForEstimate = 10;
// The largest standard error of an estimate, as a share of it, that is
// still said.
constexpr double kMostUncertainty = 0.25;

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

FrameCostModel::Line FrameCostModel::Fit() const {
  // Weighted least squares of the mean time per frame against the box count,
  // in coordinates centred on the mean count. A count weighs as much as the
  // share of its 55 frames measured.
  double weight = 0, sumX = 0, sumY = 0;
  for (int32_t boxes = lowest_; boxes <= highest_; ++boxes) {
    const Count& count = counts_[static_cast<std::size_t>(boxes)];
    const double w = count.frames / kFramesPerSpawn;
    weight += w;
    sumX += w * boxes;
    sumY += count.seconds / kFramesPerSpawn;
  }
  Line line;
  if (weight <= 0) {
    return line;
  }
  const double meanX = sumX / weight;
  const double meanY = sumY / weight;
  double sxx = 0, sxy = 0;
  for (int32_t boxes = lowest_; boxes <= highest_; ++boxes) {
    const Count& count = counts_[static_cast<std::size_t>(boxes)];
    if (count.frames <= 0) continue;
    const double w = count.frames / kFramesPerSpawn;
    const double dx = boxes - meanX;
    sxx += w * dx * dx;
    sxy += w * dx * (count.seconds / count.frames - meanY);
  }
  // A pile does not make frames cheaper: a falling line is noise.
  line.perBox = sxx > 0 ? std::max(0.0, sxy / sxx) : 0.0;
  line.base = meanY - line.perBox * meanX;
  line.weight = weight;
  line.meanBoxes = meanX;
  line.spread = sxx;
  double squares = 0;
  for (int32_t boxes = lowest_; boxes <= highest_; ++boxes) {
    const Count& count = counts_[static_cast<std::size_t>(boxes)];
    if (count.frames <= 0) continue;
    const double off = count.seconds / count.frames - (line.base + line.perBox * boxes);
    squares += count.frames / kFramesPerSpawn * off * off;
  }
  line.variance = weight > 2 ? squares / (weight - 2) : 0.0;
  return line;
}

double FrameCostModel::SecondsLeft(int32_t boxes, int32_t framesSinceSpawn) const {
  if (boxes >= kStopSpawnCount) {
    return 0;  // the frame that dropped the last box was the run's last
  }
  if (highest_ - lowest_ + 1 < kCountsForEstimate) {
    return -1;
  }
  const Line line = Fit();
  // The frames still to come at each count, and their count's distance from
  // the mean count measured: the estimate is frames * mean time + perBox *
  // distances, whose variance follows from the line's.
  double frames = 0, distances = 0, left = 0;
  const auto add = [&](double count, double framesAtCount) {
    frames += framesAtCount;
    distances += framesAtCount * (count - line.meanBoxes);
    left += framesAtCount * std::max(0.0, line.base + line.perBox * count);
  };
  add(boxes, std::max(0, kFramesPerSpawn - 1 - framesSinceSpawn));
  for (int32_t later = boxes + 1; later < kStopSpawnCount; ++later) {
    add(later, kFramesPerSpawn);
  }
  add(kStopSpawnCount, 1);
  const double variance =
      line.variance * (frames * frames / line.weight + (line.spread > 0 ? distances * distances / line.spread : 0.0));
  return std::sqrt(variance) <= kMostUncertainty * left ? left : -1;
}

}  // namespace cv01
