// What the frames of one CV01 run cost as the pile grows, and how long the
// rest of the run's schedule will take by that measure.
//
// A frame's physics and drawing grow with the boxes in the pile, so the time
// of every frame is kept by the box count it ran with. Each count measured
// gives one point, its mean time per frame; a straight line through the
// points (least squares) is the cost of a frame at any count, and the time left is that cost summed over the frames
// and box counts still to come.
#pragma once

#include <cstdint>
#include <vector>

namespace cv01 {

class FrameCostModel {
 public:
  FrameCostModel();

  // Forgets everything measured: a new run.
  void Reset();
  // One frame took `seconds` with `boxes` in the pile.
  void Add(int32_t boxes, double seconds);
  // The seconds that the rest of the run takes, after a frame with `boxes` in
  // the pile and `framesSinceSpawn` frames since the last box: the frames up
  // to the next box, 55 for every later box up to the stop count, and the
  // frame that drops the last box. Negative while there is not enough to go
  // on: frames at fewer than ten box counts, or points so scattered about
  // the line that the estimate's standard error is more than a quarter of it.
  double SecondsLeft(int32_t boxes, int32_t framesSinceSpawn) const;

 private:
  struct Count {
    double frames = 0;
    double seconds = 0;
  };
  struct Line {
    double base = 0;    // seconds per frame with no box
    double perBox = 0;  // seconds each box adds to a frame
    // For the estimate's standard error: the points' weight (box counts
    // measured, the current one by its share of frames), their mean count,
    // spread of counts and scatter about the line.
    double weight = 0;
    double meanBoxes = 0;
    double spread = 0;
    double variance = 0;
  };
  Line Fit() const;

  std::vector<Count> counts_;  // by box count, 0 to the stop count
  int32_t lowest_ = 0;
  int32_t highest_ = -1;
};

}  // namespace cv01
