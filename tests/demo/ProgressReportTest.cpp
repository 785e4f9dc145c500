// The progress of CV01 --press: at most one line a second on its stream, the
// boxes of 2000, frames, elapsed time and an estimate that grows with the
// pile; a run past the 2000th box says that it does not end by itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgressReport.h"

namespace cv01::test {
namespace {

using Clock = ProgressReport::Clock;
using std::chrono::milliseconds;

class Progress : public testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override { std::fclose(file_); }

  std::vector<std::string> Lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
      std::string line(buffer);
      EXPECT_EQ(line.back(), '\n');
      line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::FILE* file_ = nullptr;
  const Clock::time_point start_{};
};

TEST_F(Progress, AtMostOneLineASecondWithBoxesFramesElapsedAndEstimate) {
  ProgressReport report(file_);
  report.RunStarted(0, start_);
  // 3.5 s of frames of 10 ms, a box every 55 frames.
  int boxes = 1;
  int sinceSpawn = 0;
  for (int frame = 1; frame <= 350; ++frame) {
    if (++sinceSpawn == 55) {
      sinceSpawn = 0;
      ++boxes;
    }
    report.Frame(boxes, sinceSpawn, start_ + milliseconds(10 * frame));
  }
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3U) << "one line for each whole second";
  const std::regex shape(R"(CV01: box (\d+) of 2000, frame (\d+), (\d+:\d\d) elapsed, about (\d+:\d\d) left)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, shape)) << lines[0];
  EXPECT_EQ(m[1], "2");
  EXPECT_EQ(m[2], "100");
  EXPECT_EQ(m[3], "0:01");
  // 10 ms a frame for the 109 845 frames left: 1098 s.
  EXPECT_EQ(m[4], "18:18");
  ASSERT_TRUE(std::regex_match(lines[2], m, shape)) << lines[2];
  EXPECT_EQ(m[2], "300");
  EXPECT_EQ(m[3], "0:03");
}

TEST_F(Progress, TheEstimateGrowsWithThePile) {
  ProgressReport report(file_);
  report.RunStarted(0, start_);
  // First second: 100 frames at 10 ms with 2 boxes; then frames at 20 ms
  // with 20 boxes (too few to tell growth from noise: a steady estimate),
  // then with 202 boxes: each box has added 0.05 ms to a frame.
  Clock::time_point now = start_;
  for (int frame = 0; frame < 100; ++frame) report.Frame(2, 0, now += milliseconds(10));
  for (int frame = 0; frame < 50; ++frame) report.Frame(20, 0, now += milliseconds(20));
  for (int frame = 0; frame < 50; ++frame) report.Frame(202, 0, now += milliseconds(20));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3U);
  std::smatch m;
  // 1980 boxes to go at 55 frames of 20 ms: 2178 s.
  ASSERT_TRUE(std::regex_match(lines[1], m, std::regex(R"(.*about (\d+:\d\d) left)"))) << lines[1];
  EXPECT_EQ(m[1], "36:18");
  // 1798 boxes to go: 1978 s at a steady 20 ms, far more as the pile grows.
  ASSERT_TRUE(std::regex_match(lines[2], m, std::regex(R"(.*about (\d+):(\d\d):(\d\d) left)"))) << lines[2];
  EXPECT_GE(std::stoi(m[1]), 1) << "more than an hour";
}

TEST_F(Progress, ARunPastTheLastBoxSaysItDoesNotEndByItselfAndEveryRunEndsWithALine) {
  ProgressReport report(file_);
  report.RunStarted(2000, start_);
  for (int frame = 1; frame <= 120; ++frame) report.Frame(2001, frame, start_ + milliseconds(10 * frame));
  report.RunEnded(2001, start_ + milliseconds(1300));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0],
            "CV01: box 2001 (past 2000: this run ends only when the engine window is closed), frame 100, 0:01 elapsed");
  EXPECT_EQ(lines[1], "CV01: run ended at box 2001, frame 120, after 0:01");
}

TEST(ProgressDuration, MinutesAndSecondsThenHours) {
  EXPECT_EQ(ProgressReport::Duration(0), "0:00");
  EXPECT_EQ(ProgressReport::Duration(59.6), "1:00");
  EXPECT_EQ(ProgressReport::Duration(754), "12:34");
  EXPECT_EQ(ProgressReport::Duration(3725), "1:02:05");
  EXPECT_EQ(ProgressReport::Duration(-3), "0:00");
}

}  // namespace
}  // namespace cv01::test
